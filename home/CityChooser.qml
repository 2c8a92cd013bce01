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
    // The current row is marked once the keyboard is in use; a chooser opened
    // from the keyboard marks it from its first frame.
    property bool keyboardUsed: false

    // The first row is current from the first frame, so Return or the arrows
    // pressed at once, before the opening animation ends, already act on it.
    function show() {
        list.currentIndex = 0
        list.positionViewAtBeginning()
        if (!visible)
            open()
    }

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
            dialog.show()
        }
        function onCloseRequested() {
            dialog.close()
        }
    }

    // No closing animation: the page's shortcuts work again the moment the
    // chooser is gone.
    exit: null
    onClosed: keyboardUsed = false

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
        focus: true
        currentIndex: 0
        model: dialog.model
        highlightMoveDuration: 0

        ScrollBar.vertical: ScrollBar {
            id: scrollBar
            objectName: "cityScrollBar"
            policy: ScrollBar.AlwaysOn
        }

        Keys.onReturnPressed: dialog.model.choose(currentIndex)
        Keys.onEnterPressed: dialog.model.choose(currentIndex)
        Keys.onUpPressed: event => {
            dialog.keyboardUsed = true
            event.accepted = false // the view moves the current row
        }
        Keys.onDownPressed: event => {
            dialog.keyboardUsed = true
            event.accepted = false
        }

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
                opacity: entry.containsMouse || (dialog.keyboardUsed && entry.ListView.isCurrentItem) ? 0.08 : 0
            }

            Text {
                objectName: "cityName"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: " " + entry.name
                textFormat: Text.PlainText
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
