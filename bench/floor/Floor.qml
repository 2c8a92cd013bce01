import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// Same window size as the application's, so both draw as many pixels.
ApplicationWindow {
    width: 560
    height: 860
    visible: true
    title: "Floor"

    header: ToolBar {
        Label {
            anchors.centerIn: parent
            text: "Прогноз погоды"
        }
    }

    Label {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        text: "Варшава"
    }

    Image {
        anchors.centerIn: parent
        width: 540
        height: 540
        source: "picture.png"
    }

    RoundButton {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        text: "+"
    }
}
