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
    // The title names the menu for assistive technology too.
    title: AppState.cityName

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

    // Focus given to a row from elsewhere (an assistive technology's
    // SetFocus) makes it the row that the keys act on.
    function rowFocused(index: int) {
        if (index === currentRow)
            return
        currentRow = index
        keyboardUsed = true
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
        // The row that the keys act on: it holds the focus, so that a
        // screen reader hears of every move.
        property bool current: false
        // The current row, once the keyboard is in use.
        property bool marked: false
        signal chosen(int command)
        signal focused()
        objectName: "menuRow" + index
        spacing: 8

        // Given straight to the new row: no other item has the focus in
        // between, which a screen reader would announce.
        onCurrentChanged: {
            if (current)
                tap.focus = true
        }
        Component.onCompleted: {
            if (current)
                tap.focus = true
        }

        MaterialIcon {
            width: 32
            height: 32
            anchors.verticalCenter: parent.verticalCenter
            glyph: row.modelData.glyph
            outlined: row.modelData.outlined
            color: Theme.surfaceText
        }

        // A button to assistive technology, whose first action, Press, is
        // what a click does (a list item's or a menu item's would be
        // SetFocus; Qt 6.4 does not let a control's role be changed).
        Button {
            id: tap
            objectName: "menuEntry"
            readonly property string entryText: row.modelData.text
            readonly property color entryColor: row.modelData.color
            width: 250
            height: AppState.menuHeight
            padding: 0
            leftPadding: 0
            // The keys and assistive technology give the focus, a click
            // does not.
            focusPolicy: Qt.TabFocus
            highlighted: row.marked
            Accessible.name: tap.entryText.trim()
            Accessible.selected: highlighted
            function accessiblePressAction() {
                row.chosen(row.modelData.command)
            }
            onActiveFocusChanged: {
                if (activeFocus)
                    row.focused()
            }
            background: Rectangle {
                color: tap.down ? "#1F000000" : tap.highlighted ? Theme.keyboardRow : tap.hovered ? "#0F000000" : "transparent"
                radius: 4
            }
            // The entry's name already says what the label shows.
            contentItem: Label {
                Accessible.ignored: true
                text: tap.entryText
                color: tap.entryColor
                font.weight: 700
                // As written: a button's font would set it in capitals.
                font.capitalization: Font.MixedCase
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
        text: menu.title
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
    // animation has ended. A scope of their own keeps the keys here whichever
    // row has the focus, even after the rows are made anew.
    contentItem: FocusScope {
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
        focus: true

        Keys.onDownPressed: menu.moveRow(1)
        Keys.onUpPressed: menu.moveRow(-1)
        Keys.onReturnPressed: menu.choose(menu.rows[menu.currentRow].command)
        Keys.onEnterPressed: menu.choose(menu.rows[menu.currentRow].command)
        Keys.onSpacePressed: menu.choose(menu.rows[menu.currentRow].command)

        Column {
            objectName: "menuRows"
            spacing: 0

            Repeater {
                model: menu.rows

                delegate: CommandRow {
                    current: menu.currentRow === index
                    marked: menu.keyboardUsed && current
                    onChosen: command => menu.choose(command)
                    onFocused: menu.rowFocused(index)
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        DialogButton {
            objectName: "menuOk"
            focusPolicy: Qt.NoFocus
            text: "ОК"
            flat: true
            onClicked: menu.reject()
        }
    }
}
