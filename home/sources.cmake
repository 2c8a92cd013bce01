# The home page: its state and operations, preferences, the catalogue with the
# favourites, the menu, the city chooser, links, and their views.
target_sources(skyfold_core PRIVATE
    home/homestate.cpp home/homestate.h
    home/mainmenu.cpp home/mainmenu.h
    home/links.cpp home/links.h
    home/preferences.cpp home/preferences.h
    home/catalogue.cpp home/catalogue.h
    home/citychooser.cpp home/citychooser.h
    home/typetofind.cpp home/typetofind.h
)
qt_target_qml_sources(skyfold_ui QML_FILES
    home/HomePage.qml
    home/MainMenuDialog.qml
    home/FloatingButtons.qml
    home/CityChooser.qml
    home/AboutDialog.qml
    home/GestureHelpDialog.qml
    home/LegendDialog.qml
    home/SnackBar.qml
    home/DialogFrame.qml
    home/DialogButton.qml
    home/Gap.qml
    home/CityList.qml
)
