pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Skyfold

// The forecast chart's legend, zoomable up to twice its size. Every opening
// starts unzoomed; a tap anywhere on it closes it, zoomed or not.
Dialog {
    id: dialog
    objectName: "legendDialog"

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? parent.width - 80 : 400
    height: parent ? parent.height - 48 : 600
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 5
    topPadding: 5
    bottomPadding: 5
    leftPadding: 5
    rightPadding: 5
    background: Rectangle {
        color: "#FDF9EE"
        border.color: "black"
        border.width: 1
        radius: 0
    }

    onAboutToShow: viewer.resetZoom()

    Item {
        objectName: "legendTapArea"
        anchors.fill: parent

        ZoomableViewer {
            id: viewer
            objectName: "legendViewer"
            anchors.fill: parent
            maxScale: 2

            Image {
                anchors.fill: parent
                source: "qrc:/assets/images/leg_um_ru_cbase_256.png"
                fillMode: Image.Stretch
                smooth: true
                mipmap: true
            }
        }

        TapHandler {
            onTapped: dialog.close()
        }
    }
}
