import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Skyfold
import Skyfold.Core

// Material's snack bar at the bottom of the page: dark surface, light text,
// gone after its time. Its text is a notification to assistive technology,
// which reads it as it appears.
ToolTip {
    id: snackBar
    objectName: "snackBar"

    required property Item page
    property int durationMs: 4000

    function show(message: string, milliseconds: int) {
        text = message
        durationMs = milliseconds
        notification.announce(message)
        // A message that replaces one still shown has its whole time too.
        if (visible)
            snackTimer.restart()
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
        // A label's role cannot be changed in Qt 6.4: the notification is
        // an item of its own.
        Accessible.ignored: true
        text: snackBar.text
        wrapMode: Text.Wrap
        color: "white"
    }

    Announcer {
        id: notification
        objectName: "snackNotification"
    }

    Timer {
        id: snackTimer
        interval: snackBar.durationMs
        onTriggered: snackBar.close()
    }
}
