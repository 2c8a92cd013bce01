import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Skyfold.Core

// Material's snack bar at the bottom of the page: dark surface, light text,
// gone after its time. A tool tip to assistive technology, which reads its
// text as its name.
ToolTip {
    id: snackBar
    objectName: "snackBar"

    required property Item page
    property int durationMs: 4000

    function show(message: string, milliseconds: int) {
        text = message
        durationMs = milliseconds
        open()
    }

    x: (page.width - width) / 2
    y: page.height - height - 16
    width: Math.min(page.width - 32, 560)
    modal: false
    closePolicy: Popup.CloseOnEscape
    padding: 14
    leftPadding: 16
    rightPadding: 16
    onOpened: snackTimer.restart()

    background: Rectangle {
        color: Theme.snackBarBackground
        radius: 4
    }
    contentItem: Label {
        objectName: "snackText"
        Accessible.ignored: true // the snack bar's name says it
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
