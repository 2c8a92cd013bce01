pragma ComponentBehavior: Bound
import QtQuick
import Skyfold
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Skyfold.Core

// The only screen: the title line, the forecast area and, in landscape, the
// legend panel at the left; the floating buttons lie over the whole page.
Page {
    id: page

    required property MyHomePageState home

    // The update notice and other short messages at the bottom of the page.
    function showSnackBar(text: string, durationMs: int) {
        snackBar.text = text
        snackBar.durationMs = durationMs
        snackBar.open()
    }

    background: Rectangle { color: Theme.blue }

    // The window's size in logical pixels; a resize reports it once, after
    // both sides have settled.
    readonly property size screenSize: Qt.size(Window.width, Window.height)
    function reportScreenSize() {
        page.home.setScreenSize(screenSize.width, screenSize.height)
    }
    onScreenSizeChanged: Qt.callLater(reportScreenSize)

    Component.onCompleted: {
        AppState._scaffoldKey = page
        reportScreenSize()
        page.home.startOfLife()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ZoomableViewer {
            id: legendPanel
            objectName: "legendPanel"
            visible: page.home.isLandscape
            Layout.fillHeight: true
            // one share of four in landscape
            Layout.preferredWidth: page.width / 4
            maxScale: 2
            resetSerial: page.home.buildSerial

            Image {
                anchors.fill: parent
                source: "qrc:/assets/images/leg_um_ru_cbase_256.png"
                fillMode: Image.Stretch
                smooth: true
                mipmap: true
            }
        }

        ColumnLayout {
            id: mainColumn
            objectName: "mainColumn"
            Layout.fillHeight: true
            Layout.fillWidth: true
            spacing: 0

            Rectangle {
                id: titleLine
                objectName: "titleLine"
                Layout.fillWidth: true
                implicitHeight: titleText.implicitHeight + 12
                color: Theme.titleBackground

                Label {
                    id: titleText
                    objectName: "titleText"
                    anchors.centerIn: parent
                    width: parent.width - 16
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    color: Theme.blue
                    text: "Прогноз на 48 часов для г. " + AppState.cityName
                }
            }

            ForecastArea {
                id: forecastArea
                objectName: "forecastArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: page.home.forecastShown
                view: page.home.forecast
            }
        }
    }

    FloatingButtons {
        objectName: "floatingButtons"
        anchors.fill: parent
        home: page.home
        onMenuRequested: mainMenu.show()
    }

    MainMenuDialog {
        id: mainMenu
        commands: page.home.menu
    }

    CityChooser {
        id: chooser
        model: page.home.chooser
    }

    AboutDialog {
        id: aboutDialog
        version: page.home.appInfo.version
    }

    GestureHelpDialog {
        id: gestureHelp
    }

    LegendDialog {
        id: legendDialog
    }

    Connections {
        target: page.home.menu
        function onLegendRequested() { legendDialog.open() }
        function onInfoRequested() { gestureHelp.open() }
        function onAboutRequested() { aboutDialog.open() }
    }

    // Keyboard equivalents of the gestures and buttons; dialogs take the
    // keys while they are open.
    readonly property bool dialogOpen: mainMenu.visible || chooser.visible || aboutDialog.visible
                                       || gestureHelp.visible || legendDialog.visible
    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        enabled: !page.dialogOpen
        onActivated: page.home.reload()
    }
    Shortcut {
        sequences: ["F10", "Menu"]
        enabled: !page.dialogOpen
        onActivated: mainMenu.show()
    }
    Shortcut {
        sequence: "Left"
        enabled: !page.dialogOpen && AppState.favorites.length >= 2
        onActivated: page.home.catalogue.showPreviousFavorite()
    }
    Shortcut {
        sequence: "Right"
        enabled: !page.dialogOpen && AppState.favorites.length >= 2
        onActivated: page.home.catalogue.showNextFavorite()
    }
    Shortcut {
        sequence: "Ctrl+D"
        enabled: !page.dialogOpen
        onActivated: page.home.catalogue.toggleFavoriteCity()
    }

    Popup {
        id: snackBar
        objectName: "snackBar"

        property string text
        property int durationMs: 4000

        x: (page.width - width) / 2
        y: page.height - height - 16
        width: Math.min(page.width - 32, 560)
        modal: false
        closePolicy: Popup.CloseOnEscape
        Material.theme: Material.Dark
        onOpened: snackTimer.restart()

        contentItem: Label {
            text: snackBar.text
            wrapMode: Text.Wrap
            color: "white"
        }

        Timer {
            id: snackTimer
            interval: snackBar.durationMs
            onTriggered: snackBar.close()
        }
    }
}
