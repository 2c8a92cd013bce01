# The bottom layer: process-wide foundations that every folder above may use.
target_sources(skyfold_core PRIVATE
    base/appinfo.cpp base/appinfo.h
    base/appstate.cpp base/appstate.h
    base/city.h
    base/citycatalogue.cpp base/citycatalogue.h
    base/clock.h
    base/dialogshape.h
    base/endpoints.cpp base/endpoints.h
    base/enginesingleton.cpp base/enginesingleton.h
    base/http.cpp base/http.h
    base/iconlook.h
    base/linklauncher.cpp base/linklauncher.h
    base/log.cpp base/log.h
    base/pngasset.cpp base/pngasset.h
    base/pngencoder.cpp base/pngencoder.h
    base/remotesettings.cpp base/remotesettings.h
    base/result.h
    base/safefile.cpp base/safefile.h
    base/snackbarhandle.cpp base/snackbarhandle.h
    base/settingsdocument.cpp base/settingsdocument.h
    base/settingsfile.cpp base/settingsfile.h
    base/sizetext.h
    base/sourcechoice.cpp base/sourcechoice.h
    base/startup.cpp base/startup.h
    base/theme.h
)
# The PNG encoder writes through libpng and checksums the chunks of animated
# PNGs with zlib.
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
target_link_libraries(skyfold_core PRIVATE PNG::PNG ZLIB::ZLIB)
target_sources(skyfold_ui PRIVATE
    base/elevationshadow.cpp base/elevationshadow.h
)
qt_target_qml_sources(skyfold_ui QML_FILES
    base/MaterialIcon.qml
)
