list(APPEND CORE_SOURCES
    home/homestate.cpp home/homestate.h
)
list(APPEND UI_QML_FILES
    home/HomePage.qml
    home/ZoomableViewer.qml
)
# The information dialogs.
list(APPEND UI_QML_FILES
    home/AboutDialog.qml
    home/GestureHelpDialog.qml
    home/LegendDialog.qml
    home/DialogFrame.qml
)
