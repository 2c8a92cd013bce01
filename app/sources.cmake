# The top: the process (command line, one instance, the window's place) and
# the composition root that wires one run and loads the window.
target_sources(skyfold_core PRIVATE
    app/cmdline.cpp app/cmdline.h
    app/frameextents.cpp app/frameextents.h
    app/singleinstance.cpp app/singleinstance.h
    app/windowkeeper.cpp app/windowkeeper.h
    app/windowplacement.cpp app/windowplacement.h
)
target_sources(skyfold_ui PRIVATE
    app/shell.cpp app/shell.h
    app/windowactivation.cpp app/windowactivation.h
)
# The window manager is asked for the window's frame through X itself.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(skyfold_core PRIVATE PkgConfig::XCB)
# The xcb platform's startup id is set through its native interface.
target_link_libraries(skyfold_ui PRIVATE Qt6::GuiPrivate)
qt_target_qml_sources(skyfold_ui QML_FILES
    app/MyApp.qml
)
