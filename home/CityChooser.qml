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
Dialog {
    id: dialog
    objectName: "cityChooser"
    // Named for assistive technology; no title is shown.
    title: "Выбор города"
    header: null

    required property CityChooserModel model
    // The current row is marked once the keyboard is in use; a chooser opened
    // from the keyboard marks it from its first frame.
    property alias keyboardUsed: list.keyboardUsed

    // The current city's row is current and marked from the first frame, in
    // the middle of the view, so Return or the arrows pressed at once,
    // before the opening animation ends, already act on it. A current city
    // that is not listed leaves the first row current, unmarked.
    function show() {
        const row = model.currentCityRow()
        if (row >= 0) {
            keyboardUsed = true
            list.currentIndex = row
            list.positionViewAtIndex(row, ListView.Center)
        } else {
            list.currentIndex = 0
            list.positionViewAtBeginning()
        }
        if (!visible)
            open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 16
    // Sized by the list: the typed prefix beside it takes no room.
    implicitWidth: list.implicitWidth + leftPadding + rightPadding
    implicitHeight: list.implicitHeight + topPadding + bottomPadding
    // As high as the list, up to the window less a margin; beyond that the
    // list scrolls.
    height: parent ? Math.min(implicitHeight, parent.height - 40) : implicitHeight

    background: DialogFrame {}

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

    // Type to find: the model matches what is typed; the view moves to it.
    function findRow(row: int) {
        keyboardUsed = true
        typedPause.restart()
        if (row >= 0) {
            list.currentIndex = row
            list.positionViewAtIndex(row, ListView.Contain)
        }
    }

    // A second without a key ends the typed prefix and hides it.
    Timer {
        id: typedPause
        interval: 1000
        onTriggered: dialog.model.forgetTyped()
    }

    CityList {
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

        Accessible.role: Accessible.List
        Accessible.name: "Города"

        Keys.onPressed: event => {
            const plain = !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            if (event.key === Qt.Key_Backspace && dialog.model.typed.length > 0) {
                dialog.findRow(dialog.model.backspaceToFind())
                event.accepted = true
            } else if (plain && event.text.length === 1 && event.text > " "
                       || (event.text === " " && dialog.model.typed.length > 0)) {
                dialog.findRow(dialog.model.typeToFind(event.text))
                event.accepted = true
            }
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
            readonly property CityList listView: entry.ListView.view as CityList

            width: 250
            height: AppState.menuHeight
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            Accessible.role: Accessible.ListItem
            Accessible.name: entry.name
            Accessible.description: entry.favorite ? "Избранный город" : ""
            Accessible.selected: entry.ListView.isCurrentItem
            Accessible.onPressAction: entry.ListView.view.model.choose(entry.index)
            // A successful choice asks the dialog to close.
            onClicked: entry.ListView.view.model.choose(entry.index)

            // Transparent but for the pointer's and the keyboard's place.
            Rectangle {
                anchors.fill: parent
                color: entry.favorite ? Theme.red : Theme.blue
                opacity: entry.containsMouse || (entry.listView.keyboardUsed && entry.ListView.isCurrentItem) ? 0.08 : 0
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

            DialogButton {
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

    // What has been typed, small at the top right while it counts.
    Rectangle {
        objectName: "typedPrefix"
        z: 2
        visible: dialog.model.typed.length > 0
        anchors.top: list.top
        anchors.right: list.right
        anchors.rightMargin: scrollBar.width + 2
        width: typedText.implicitWidth + 12
        height: typedText.implicitHeight + 4
        radius: height / 2
        color: Theme.surface
        border.color: Theme.blue
        border.width: 1
        opacity: 0.92
        Accessible.ignored: true

        Text {
            id: typedText
            objectName: "typedText"
            anchors.centerIn: parent
            text: dialog.model.typed
            textFormat: Text.PlainText
            color: Theme.surfaceText
            font.pixelSize: 12
        }
    }
}
