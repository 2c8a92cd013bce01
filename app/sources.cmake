list(APPEND CORE_SOURCES
    app/appinfo.cpp app/appinfo.h
    app/clock.h
    app/result.h
    app/cmdline.cpp app/cmdline.h
    app/forecastsource.cpp app/forecastsource.h
    app/global.cpp app/global.h
    app/http.cpp app/http.h
    app/log.cpp app/log.h
    app/remotesettings.cpp app/remotesettings.h
    app/settings.cpp app/settings.h
    app/startup.cpp app/startup.h
)
list(APPEND UI_SOURCES
    app/shell.cpp app/shell.h
)
list(APPEND UI_QML_FILES
    app/MyApp.qml
    app/Theme.qml
    app/MaterialIcon.qml
)
list(APPEND CORE_SOURCES
    app/links.cpp app/links.h
)
