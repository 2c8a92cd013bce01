import QtQuick

// Says a short message to assistive technology without showing anything:
// an element with the notification role appears with the message as its
// name, and Orca reads a notification as it appears. (Qt 6.4 has no
// announcement of its own.)
Item {
    id: announcer

    property string message

    function announce(text: string) {
        message = text
        // Appearing again, a message is read again, the same or a new one.
        visible = false
        visible = true
    }

    visible: false
    Accessible.role: Accessible.Notification
    Accessible.name: message
}
