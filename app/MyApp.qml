pragma ComponentBehavior: Bound
import QtQuick
import Skyfold
import QtQuick.Controls.Material
import Skyfold.Core

// The application's root: starts the two start-up loads at every build and
// stays hidden until the home page releases the launch screen.
ApplicationWindow {
    id: window

    required property MyHomePageState home
    required property Startup startup
    // Started with --demo: the data come from the built-in test service.
    property bool demo: false

    title: demo ? "Прогноз погоды — тестовые данные (демонстрация)" : "Прогноз погоды"
    width: 560
    height: 860
    visible: startup.launchScreenReleased

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.foreground: Theme.surfaceText
    Material.background: Theme.surface

    Component.onCompleted: startup.startLoads()

    HomePage {
        anchors.fill: parent
        home: window.home
    }
}
