list(APPEND CORE_SOURCES
    home/homestate.cpp home/homestate.h
)
list(APPEND UI_QML_FILES
    home/HomePage.qml
    home/ZoomableViewer.qml
)
