import QtQuick

// Pan-and-pinch viewer whose content takes the viewer's exact size. Reports
// each gesture (pointer count at start and update; centroid velocity and
// scale velocity at the end) so that callers can react to swipes, and the
// way a finger moved across the unzoomed content.
Item {
    id: viewer

    property real maxScale: 2
    // Any change of resetSerial returns the content to no zoom and no pan.
    property int resetSerial: 0
    default property alias content: surface.data
    readonly property real zoom: surface.scale
    readonly property real panX: surface.x
    readonly property real panY: surface.y

    signal interactionStarted(int pointerCount)
    signal interactionUpdated(int pointerCount)
    signal interactionEnded(real velocityX, real velocityY, real scaleVelocity)
    // One finger across the unzoomed content, with no second one on the way.
    signal swiped(real translationX, real translationY)

    function resetZoom() {
        surface.scale = 1
        surface.x = 0
        surface.y = 0
    }

    // Pans the zoomed content so that its x (unzoomed) lies at least margin
    // inside the viewer.
    function keepInView(contentX: real, margin: real) {
        const x = surface.x + contentX * surface.scale
        if (x < margin)
            surface.x += margin - x
        else if (x > viewer.width - margin)
            surface.x -= x - (viewer.width - margin)
        clampPan()
    }

    // Keeps the zoomed content covering the viewer.
    function clampPan() {
        const w = viewer.width * surface.scale
        const h = viewer.height * surface.scale
        surface.x = Math.min(0, Math.max(viewer.width - w, surface.x))
        surface.y = Math.min(0, Math.max(viewer.height - h, surface.y))
    }

    clip: true
    onResetSerialChanged: resetZoom()
    onWidthChanged: resetZoom()
    onHeightChanged: resetZoom()

    Item {
        id: surface
        width: viewer.width
        height: viewer.height
        transformOrigin: Item.TopLeft
    }

    PinchHandler {
        id: pinch

        property var samples: []

        target: surface
        minimumScale: 1
        maximumScale: viewer.maxScale
        minimumRotation: 0
        maximumRotation: 0
        minimumPointCount: 2
        maximumPointCount: 2

        function sample() {
            const now = Date.now()
            samples.push({ t: now, s: activeScale })
            while (samples.length > 2 && now - samples[0].t > 100)
                samples.shift()
        }

        // Rate of change of the pinch scale over the last 100 ms, per second.
        function scaleVelocity() {
            if (samples.length < 2)
                return 0
            const first = samples[0]
            const last = samples[samples.length - 1]
            const dt = (last.t - first.t) / 1000
            return dt > 0 ? (last.s - first.s) / dt : 0
        }

        onActiveChanged: {
            if (active) {
                swipe.pinched = true
                samples = []
                sample()
                viewer.interactionStarted(2)
            } else {
                const v = centroid.velocity
                viewer.interactionEnded(v.x, v.y, scaleVelocity())
                viewer.clampPan()
            }
        }
        onActiveScaleChanged: {
            if (active) {
                sample()
                viewer.interactionUpdated(2)
            }
        }
    }

    DragHandler {
        id: pan
        target: surface
        maximumPointCount: 1
        enabled: surface.scale > 1.0001
        onActiveChanged: {
            if (active)
                viewer.interactionStarted(1)
            else {
                viewer.clampPan()
                viewer.interactionEnded(centroid.velocity.x, centroid.velocity.y, 0)
            }
        }
    }

    // A finger across the unzoomed content: the zoomed one pans instead. A
    // second finger makes it a pinch, which takes the first one over; the
    // swipe is judged once that has had its turn.
    DragHandler {
        id: swipe
        property bool pinched: false
        property point moved
        target: null
        maximumPointCount: 1
        acceptedDevices: PointerDevice.TouchScreen
        enabled: surface.scale <= 1.0001
        function judge() {
            if (!pinched && !pinch.active)
                viewer.swiped(moved.x, moved.y)
        }
        onCentroidChanged: {
            if (active)
                moved = Qt.point(centroid.scenePosition.x - centroid.scenePressPosition.x,
                                 centroid.scenePosition.y - centroid.scenePressPosition.y)
        }
        onActiveChanged: {
            if (active)
                pinched = pinch.active
            else
                judgeAfterPinch.restart()
        }
    }
    Timer {
        id: judgeAfterPinch
        interval: 0
        onTriggered: swipe.judge()
    }

    // Ctrl + wheel zooms for a desktop mouse; a touchpad pinch arrives as a
    // native gesture and drives the PinchHandler above.
    WheelHandler {
        acceptedModifiers: Qt.ControlModifier
        onWheel: function (event) {
            const factor = Math.pow(1.0015, event.angleDelta.y)
            const next = Math.max(1, Math.min(viewer.maxScale, surface.scale * factor))
            const p = viewer.mapToItem(surface, event.x, event.y)
            surface.x += p.x * (surface.scale - next)
            surface.y += p.y * (surface.scale - next)
            surface.scale = next
            viewer.clampPan()
        }
    }
}
