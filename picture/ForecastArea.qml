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

    // The hour whose card is shown (-1: none) and whether the keys chose it:
    // then the card holds the keyboard focus, so that a screen reader reads
    // each hour as it comes.
    property int shownHour: -1
    property bool hourByKeys: false
    // Only a drawing of ours has hours to tell.
    readonly property bool hasHours: look === ForecastView.Finished && view.hourCount > 0
    readonly property bool hourShown: hasHours && shownHour >= 0
    // Where the pointer is, in the area, for the card to stay near it.
    property real pointerY: 0
    property Item focusBefore: null

    // Logical pixels of the drawing to the area's, through the zoom.
    readonly property real drawnScale: overlay.pictureWidth > 0 ? overlay.width / overlay.pictureWidth : 1
    function areaX(drawnX: real): real {
        return viewer.panX + viewer.zoom * (overlay.x + drawnScale * drawnX)
    }
    function areaY(drawnY: real): real {
        return viewer.panY + viewer.zoom * (overlay.y + drawnScale * drawnY)
    }
    readonly property real lineX: hourShown && view.hourCount > 0 ? snap(areaX(view.hourX(shownHour))) : 0

    // The keys: a step from the hour shown, or the hour now when none is.
    function stepHour(step: int) {
        showHourByKeys(shownHour >= 0 ? shownHour + step : view.currentHour)
    }
    function showHourByKeys(hour: int) {
        if (!hasHours)
            return
        if (!hourByKeys || shownHour < 0)
            focusBefore = Window.activeFocusItem
        shownHour = Math.max(0, Math.min(view.hourCount - 1, hour))
        hourByKeys = true
        // Zoomed in, the view pans along so that the hour stays in sight.
        viewer.keepInView(overlay.x + drawnScale * view.hourX(shownHour), 24)
        hourCard.forceActiveFocus()
    }
    function hoverAt(position: point) {
        const hour = position.y >= 0 && position.y <= overlay.height ? view.hourAt(position.x / drawnScale) : -1
        if (hour < 0) {
            hideHour()
            return
        }
        pointerY = overlay.mapToItem(area, position.x, position.y).y
        shownHour = hour
        hourByKeys = false
    }
    function hideHour() {
        shownHour = -1
        hourByKeys = false
        // Let go first: an ancestor scope given the focus back would hand it
        // on to the card again.
        if (hourCard.activeFocus) {
            hourCard.focus = false
            if (focusBefore)
                focusBefore.forceActiveFocus()
        }
        focusBefore = null
    }
    Connections {
        target: area.view
        function onPictureChanged() { area.hideHour() }
    }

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
                Accessible.description: area.view.summary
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

    // The pointer over the drawing shows the hour under it; leaving the
    // drawing (or its plots) hides it. Mapped through the zoom.
    HoverHandler {
        objectName: "hourHover"
        // Qt Quick repeats a still pointer's hover after every frame: only a
        // move of the pointer takes the card from the keys.
        property point moved: Qt.point(-1, -1)
        enabled: area.hasHours
        onPointChanged: {
            const at = point.position
            if (!hovered || (at.x === moved.x && at.y === moved.y))
                return
            moved = Qt.point(at.x, at.y)
            area.hoverAt(overlay.mapFromItem(area, point.position))
        }
        onHoveredChanged: {
            if (hovered)
                return
            moved = Qt.point(-1, -1)
            if (!area.hourByKeys)
                area.hideHour()
        }
    }

    // A thin line down the plots at the hour, the card beside it: on the
    // side with room, so that it never covers the hour it tells of.
    Rectangle {
        id: hourLine
        objectName: "hourLine"
        readonly property real topY: Math.max(0, area.areaY(area.view.hourArea.top))
        visible: area.hourShown && area.lineX >= 0 && area.lineX <= area.width
        x: area.lineX - width / 2
        y: topY
        width: 1
        height: Math.max(0, Math.min(area.height, area.areaY(area.view.hourArea.bottom)) - topY)
        color: Theme.primary
    }
    HourCard {
        id: hourCard
        objectName: "hourCard"
        readonly property real gap: 8
        readonly property real rightRoom: area.width - area.lineX - gap - 4
        readonly property real leftRoom: area.lineX - gap - 4
        readonly property bool onRight: naturalWidth <= rightRoom
                                        || (naturalWidth > leftRoom && rightRoom >= leftRoom)
        visible: hourLine.visible
        text: area.hourShown ? area.view.hourCard(area.shownHour) : ""
        maximumWidth: Math.max(0, onRight ? rightRoom : leftRoom)
        x: onRight ? area.lineX + gap : area.lineX - gap - width
        y: Math.max(4, Math.min(area.height - height - 4,
                                area.hourByKeys ? hourLine.topY + 8 : area.pointerY + 16))
    }
}
