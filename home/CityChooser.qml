import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Skyfold
import Skyfold.Core

// The city chooser: the favourite cities in red, then the others in blue,
// each in name order. A tap makes the city current and closes the dialog;
// "OK", Escape or a tap outside close it without a change. It opens when its
// model has computed the lists (CityChooserModel.open()).
//
// No "pragma ComponentBehavior: Bound" here: Qt 6.4 refuses to create bound
// delegates of a view inside a Popup ("outside its creation context").
Popup {
    id: dialog
    objectName: "cityChooser"

    required property CityChooserModel model

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 16
    // As high as the list, up to the window less a margin; beyond that the
    // list scrolls.
    height: parent ? Math.min(implicitHeight, parent.height - 40) : implicitHeight

    background: Rectangle {
        color: Theme.surface
        radius: AppState.dlgShape.radius
        // A Rectangle draws its border inside its edge.
        border.color: AppState.dlgShape.borderColor
        border.width: AppState.dlgShape.borderWidth
    }

    Connections {
        target: dialog.model
        function onOpened() {
            list.currentIndex = -1
            list.positionViewAtBeginning()
            dialog.open()
        }
        function onCloseRequested() {
            dialog.close()
        }
    }

    onOpened: list.forceActiveFocus()

    ListView {
        id: list
        objectName: "cityList"
        anchors.fill: parent

        implicitWidth: 250 + scrollBar.width + 4
        implicitHeight: contentHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        keyNavigationEnabled: true
        currentIndex: -1
        model: dialog.model

        ScrollBar.vertical: ScrollBar {
            id: scrollBar
            objectName: "cityScrollBar"
            policy: ScrollBar.AlwaysOn
        }

        Keys.onReturnPressed: dialog.model.choose(currentIndex)
        Keys.onEnterPressed: dialog.model.choose(currentIndex)

        delegate: MouseArea {
            id: entry
            objectName: "cityEntry"

            required property int index
            required property string name
            required property bool favorite

            width: 250
            height: AppState.menuHeight
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            // A successful choice asks the dialog to close.
            onClicked: entry.ListView.view.model.choose(entry.index)

            // Transparent but for the pointer's and the keyboard's place.
            Rectangle {
                anchors.fill: parent
                color: entry.favorite ? Theme.red : Theme.blue
                opacity: entry.containsMouse || entry.ListView.isCurrentItem ? 0.08 : 0
            }

            Text {
                objectName: "cityName"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: " " + entry.name
                elide: Text.ElideRight
                color: entry.favorite ? Theme.red : Theme.blue
                font.bold: true
            }
        }

        footer: Item {
            id: footer
            width: 250
            height: 30 + okButton.implicitHeight

            Button {
                id: okButton
                objectName: "okButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                text: "OK"
                flat: true
                Material.foreground: Theme.primary
                onClicked: footer.ListView.view.model.dismiss()
            }
        }
    }
}
