pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Skyfold
import Skyfold.Core

// The main menu: the current city as its title, one row per command, "ОК"
// to close. The rows are built at each opening; a command runs once the
// menu has closed, so that only one dialog is on screen at a time.
Dialog {
    id: menu
    objectName: "mainMenu"

    required property MainMenu commands
    property var rows: []
    property int pendingCommand: -1
    // The row that Return runs; Up and Down move it.
    property int currentRow: 0
    // The current row is marked only once the keyboard is in use, so a menu
    // opened with the mouse shows no row as chosen.
    property bool keyboardUsed: false

    // Builds the rows from the values of this moment and opens the menu.
    function show(byKeyboard: bool) {
        rows = commands.rows()
        pendingCommand = -1
        currentRow = 0
        keyboardUsed = byKeyboard
        open()
    }

    function moveRow(step: int) {
        keyboardUsed = true
        currentRow = Math.max(0, Math.min(rows.length - 1, currentRow + step))
    }

    function choose(command: int) {
        commands.beforeClose(command)
        pendingCommand = command
        close()
    }

    // One command: its icon and its entry.
    component CommandRow: Row {
        id: row
        required property var modelData
        required property int index
        // The row that the keyboard is on.
        property bool marked: false
        signal chosen(int command)
        objectName: "menuRow" + index
        spacing: 8

        MaterialIcon {
            width: 32
            height: 32
            anchors.verticalCenter: parent.verticalCenter
            glyph: row.modelData.glyph
            outlined: row.modelData.outlined
            color: Theme.surfaceText
        }

        ItemDelegate {
            id: tap
            objectName: "menuEntry"
            readonly property string entryText: row.modelData.text
            readonly property color entryColor: row.modelData.color
            width: 250
            height: AppState.menuHeight
            padding: 0
            leftPadding: 0
            focusPolicy: Qt.NoFocus
            highlighted: row.marked
            Accessible.role: Accessible.MenuItem
            Accessible.name: tap.entryText.trim()
            Accessible.selected: highlighted
            background: Rectangle {
                color: tap.down ? "#1F000000" : tap.highlighted ? Theme.keyboardRow : tap.hovered ? "#0F000000" : "transparent"
                radius: 4
            }
            contentItem: Label {
                text: tap.entryText
                color: tap.entryColor
                font.weight: 700
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            onClicked: row.chosen(row.modelData.command)
        }
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 12
    topPadding: 8

    // No closing animation: the page's shortcuts work again the moment the
    // menu is gone, however fast the next key comes.
    exit: null

    onClosed: {
        const command = pendingCommand
        pendingCommand = -1
        if (command >= 0)
            commands.run(command)
    }

    background: DialogFrame {}

    header: Label {
        objectName: "menuTitle"
        text: AppState.cityName
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 20
        topPadding: 20
        bottomPadding: 4
        leftPadding: 24
        rightPadding: 24
        elide: Text.ElideRight
    }

    // The rows take the keys from the first frame on, before the opening
    // animation has ended.
    contentItem: Column {
        objectName: "menuRows"
        spacing: 0
        focus: true

        Keys.onDownPressed: menu.moveRow(1)
        Keys.onUpPressed: menu.moveRow(-1)
        Keys.onReturnPressed: menu.choose(menu.rows[menu.currentRow].command)
        Keys.onEnterPressed: menu.choose(menu.rows[menu.currentRow].command)
        Keys.onSpacePressed: menu.choose(menu.rows[menu.currentRow].command)

        Repeater {
            model: menu.rows

            delegate: CommandRow {
                marked: menu.keyboardUsed && menu.currentRow === index
                onChosen: command => menu.choose(command)
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        Button {
            objectName: "menuOk"
            focusPolicy: Qt.NoFocus
            text: "ОК"
            Accessible.name: text
            flat: true
            onClicked: menu.reject()
        }
    }
}
