pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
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

    // Builds the rows from the values of this moment and opens the menu.
    function show() {
        rows = commands.rows()
        pendingCommand = -1
        open()
    }

    function choose(command: int) {
        commands.beforeClose(command)
        pendingCommand = command
        close()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 12
    topPadding: 8

    // Keyboard use: the first row takes the focus, Up and Down move it,
    // Return or Space runs the row.
    onOpened: {
        const first = rowColumn.children[0]
        if (first)
            first.entry.forceActiveFocus(Qt.TabFocusReason)
    }

    onClosed: {
        const command = pendingCommand
        pendingCommand = -1
        if (command >= 0)
            commands.run(command)
    }

    background: Rectangle {
        color: Theme.surface
        radius: AppState.dlgShape.radius
        border.color: AppState.dlgShape.borderColor
        border.width: AppState.dlgShape.borderWidth
    }

    header: Label {
        objectName: "menuTitle"
        text: AppState.cityName
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 20
        topPadding: 20
        bottomPadding: 4
        leftPadding: 24
        rightPadding: 24
        elide: Text.ElideRight
    }

    contentItem: Column {
        id: rowColumn
        objectName: "menuRows"
        spacing: 0

        Repeater {
            model: menu.rows

            delegate: Row {
                id: row
                required property var modelData
                required property int index
                readonly property alias entry: tap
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
                    background: Rectangle {
                        color: tap.down ? "#1F000000" : tap.hovered || tap.visualFocus ? "#0F000000" : "transparent"
                        radius: 4
                    }
                    contentItem: Label {
                        text: tap.entryText
                        color: tap.entryColor
                        font.weight: 700
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                    onClicked: menu.choose(row.modelData.command)
                    Keys.onReturnPressed: menu.choose(row.modelData.command)
                    Keys.onEnterPressed: menu.choose(row.modelData.command)
                    Keys.onDownPressed: {
                        const next = rowColumn.children[row.index + 1]
                        if (next && next.entry)
                            next.entry.forceActiveFocus(Qt.TabFocusReason)
                    }
                    Keys.onUpPressed: {
                        if (row.index > 0)
                            rowColumn.children[row.index - 1].entry.forceActiveFocus(Qt.TabFocusReason)
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        Button {
            objectName: "menuOk"
            text: "ОК"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
}
