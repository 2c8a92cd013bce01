pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Skyfold
import Skyfold.Core

// The forecast chart's legend, zoomable up to twice its size. Every opening
// starts unzoomed; a tap anywhere on it closes it, zoomed or not.
Dialog {
    id: dialog
    objectName: "legendDialog"
    // Named for assistive technology; no title is shown.
    title: "Легенда"
    header: null

    // The legend's own proportions, as large as the window allows, so that
    // stretching it to the box never squashes its text.
    readonly property real fit: parent && legend.sourceSize.width > 0
                                ? Math.min((parent.width - 80 - leftPadding - rightPadding) / legend.sourceSize.width,
                                           (parent.height - 48 - topPadding - bottomPadding) / legend.sourceSize.height)
                                : 1

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.floor(legend.sourceSize.width * fit) + leftPadding + rightPadding
    height: Math.floor(legend.sourceSize.height * fit) + topPadding + bottomPadding
    modal: true
    // It takes the keyboard focus while it is open; the page gets it back.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 5
    topPadding: 5
    bottomPadding: 5
    leftPadding: 5
    rightPadding: 5
    background: Rectangle {
        color: Theme.legendBackground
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
                id: legend
                objectName: "legendImage"
                Accessible.role: Accessible.Graphic
                Accessible.name: "Легенда метеограммы"
                // It has the focus while the dialog is open.
                Accessible.focusable: true
                focus: true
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
