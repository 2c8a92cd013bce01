list(APPEND CORE_SOURCES
    home/homestate.cpp home/homestate.h
    home/retrieval.cpp
    home/pointretrieval.cpp
    home/mainmenu.cpp home/mainmenu.h
)
list(APPEND UI_QML_FILES
    home/HomePage.qml
    home/ZoomableViewer.qml
    home/MainMenuDialog.qml
    home/FloatingButtons.qml
)
# Preferences, the cities catalogue with the favourites, and the city chooser.
list(APPEND CORE_SOURCES
    home/preferences.cpp home/preferences.h
    home/catalogue.cpp home/catalogue.h
    home/citychooser.cpp home/citychooser.h
)
list(APPEND UI_QML_FILES
    home/CityChooser.qml
)
# The information dialogs.
list(APPEND UI_QML_FILES
    home/AboutDialog.qml
    home/GestureHelpDialog.qml
    home/LegendDialog.qml
    home/DialogFrame.qml
)
