pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Controls.Material
import Skyfold
import Skyfold.Core

// The forecast area: the city's name over a spinner while the first
// retrieval runs, a red error mark after a failure, or the picture under its
// mask in a zoomable viewer.
Item {
    id: area

    required property ForecastView view
    readonly property int look: view.look

    // A double tap (or click) on the picture.
    signal doubleTapped()

    // On whole device pixels: a picture shown at 1:1 from a fractional
    // position would blend every row with its neighbour.
    function snap(value: real): real {
        return Math.round(value * Screen.devicePixelRatio) / Screen.devicePixelRatio
    }

    Column {
        objectName: "waitingLook"
        anchors.centerIn: parent
        spacing: 30
        visible: area.look === ForecastView.Waiting

        Label {
            objectName: "waitingName"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: AppState.cityName
            color: "white"
            font.weight: 700
            font.pixelSize: 18
        }
        // The spinner exists only while waiting: a hidden Material spinner
        // still fades out for a quarter second, redrawing the whole window.
        // (A Repeater, since a Loader cannot make a bound component in Qt 6.4.)
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 60
            height: 60

            Repeater {
                objectName: "spinner"
                model: area.look === ForecastView.Waiting ? 1 : 0

                BusyIndicator {
                    width: 60
                    height: 60
                    running: true
                    Material.accent: "white"
                }
            }
        }
    }

    // The mark says why, and how to try again, in its tooltip and to
    // assistive technology.
    MaterialIcon {
        objectName: "errorMark"
        anchors.centerIn: parent
        visible: area.look === ForecastView.Error
        glyph: Theme.errorOutline
        size: 60
        color: Theme.red
        Accessible.role: Accessible.Graphic
        Accessible.name: area.view.errorText
        ToolTip.visible: errorHover.hovered
        ToolTip.delay: 600
        ToolTip.text: area.view.errorText

        HoverHandler {
            id: errorHover
        }
    }

    ZoomableViewer {
        id: viewer
        objectName: "forecastViewer"
        anchors.fill: parent
        visible: area.look === ForecastView.Finished
        maxScale: 5
        resetSerial: area.view.zoomSerial

        onInteractionStarted: count => area.view.interactionStarted(count)
        onInteractionUpdated: count => area.view.interactionUpdated(count)
        onInteractionEnded: (vx, vy, scaleVelocity) => area.view.interactionEnded(vx, vy, scaleVelocity)
        onSwiped: (dx, dy) => area.view.swipeEnded(dx, dy)

        // The overlay takes the picture's own box (centred, shrunk to fit,
        // never enlarged) so that the mask lines up with the meteogram.
        BlendModeWidget {
            id: overlay
            objectName: "maskOverlay"
            readonly property real pictureWidth: area.view.pictureSize.width
            readonly property real pictureHeight: area.view.pictureSize.height
            readonly property real fit: pictureWidth > 0 && pictureHeight > 0
                                        ? Math.min(1, viewer.width / pictureWidth, viewer.height / pictureHeight) : 1
            width: Math.floor(pictureWidth * fit * Screen.devicePixelRatio) / Screen.devicePixelRatio
            height: Math.floor(pictureHeight * fit * Screen.devicePixelRatio) / Screen.devicePixelRatio
            x: area.snap((viewer.width - overlay.width) / 2)
            y: area.snap((viewer.height - overlay.height) / 2)
            maskAsset: area.view.maskAsset
            verticalAmendment: area.view.verticalAmendment
            // Mipmaps help only a strongly shrunk picture; elsewhere they cost
            // a slow first frame and change nothing that can be seen.
            mipmap: fit < 0.75

            Image {
                objectName: "forecastPicture"
                Accessible.role: Accessible.Graphic
                Accessible.name: "Метеограмма для г. " + AppState.cityName
                anchors.fill: parent
                source: area.view.pictureSource
                cache: false
                smooth: true
                mipmap: overlay.mipmap
                fillMode: Image.Stretch
            }
        }

        // The page shows or hides its legend.
        TapHandler {
            objectName: "doubleTapArea"
            onDoubleTapped: area.doubleTapped()
        }
    }
}
