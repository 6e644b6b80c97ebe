import QtQuick
import Meridale

// A pop-over on screen: covers the overlay layer (or its inline stack), places its box where
// the controller says, fading in and out and gliding between places, and closes on a tap
// outside when asked to. Its controls take focus in their order; opening takes none.
AnchoredOverlayEntry {
    id: entry
    property Component content: null
    // Set on the content once it is made.
    property var contentProperties: ({})
    property real radius: 8
    property color borderColor: "transparent"
    property real borderWidth: 0
    property color fillColor: Theme.colors.surface
    property var insets: undefined
    property var desiredOverlayWidth: undefined
    property bool closeOnOutsideTap: true
    property bool scrollable: true
    // Bobs 8 up and down, a second each way (the first tutorial sign's look), while the window
    // is on screen.
    property bool bobbing: false
    readonly property alias container: container
    readonly property alias popover: popover
    readonly property Item contentItem: loader.item

    readonly property var easeOutQuint: [0.23, 1, 0.32, 1, 1, 1]
    property bool animate: false
    property point place: Qt.point(0, 0)
    property real shownOpacity: 0
    property int edge: 0
    property var anchorOffset: undefined
    property int side: 1

    overlayBox: container
    rightToLeft: Qt.application.layoutDirection === Qt.RightToLeft

    function margins() {
        const m = insets === undefined || insets === null ? 0 : insets
        const all = typeof m === "number"
        const out = { left: all ? m : (m.left || 0), top: all ? m : (m.top || 0),
                      right: all ? m : (m.right || 0), bottom: all ? m : (m.bottom || 0) }
        // No margin on the side facing the anchor.
        if (side === 1) out.top = 0
        else if (side === 0) out.bottom = 0
        else if (side === 3) out.left = 0
        else if (side === 2) out.right = 0
        return out
    }

    function sync() {
        const c = controller
        if (!c || c.isDisposed)
            return
        animate = c.shouldAnimate
        side = c.resolvedSide
        edge = c.edge
        anchorOffset = c.anchorOffset
        place = c.overlayOffset
        shownOpacity = c.isShown ? 1 : 0
    }
    Connections {
        target: entry.controller
        function onChanged() { entry.sync() }
    }
    Component.onCompleted: sync()

    MouseArea {
        objectName: "outsideTap"
        anchors.fill: parent
        visible: entry.closeOnOutsideTap && entry.controller !== null && entry.controller.isShown
        acceptedButtons: Qt.AllButtons
        onClicked: entry.controller.close()
    }

    // The controller places a box as wide as the pop-over asks, but the painted box sits inside
    // the margins: the pop-over moves by what keeps it inside the layer with its margins, or,
    // where those do not fit, its painted box; the arrow moves back by as much, so that it still
    // points at the anchor.
    function fit(start, before, length, after, extent) {
        if (before + length + after <= extent)
            return Math.min(Math.max(start, 0), extent - before - length - after) - start
        const boxStart = start + before
        return Math.min(Math.max(boxStart, 0), Math.max(0, extent - length)) - boxStart
    }
    readonly property real boxHeight: container.height - container.margin.top - container.margin.bottom
    readonly property real shiftX: fit(place.x, container.margin.left, container.shownWidth,
                                       container.margin.right, width)
    readonly property real shiftY: fit(place.y, container.margin.top, boxHeight,
                                       container.margin.bottom, height)
    readonly property var shownAnchorOffset: {
        if (typeof anchorOffset !== "number")
            return undefined
        const along = edge === 0 || edge === 1
        const length = along ? container.shownWidth : boxHeight
        const moved = anchorOffset - (along ? shiftX : shiftY)
        return Math.min(Math.max(moved, 0), Math.max(0, length - 11))
    }

    Item {
        id: popover
        objectName: "popover"
        x: entry.place.x + entry.shiftX
        y: entry.place.y + entry.shiftY
        width: container.width
        height: container.height
        opacity: entry.shownOpacity
        // Not yet placed and shown, or closing: presses go to what lies under it.
        enabled: entry.shownOpacity > 0
        Behavior on x {
            enabled: entry.animate
            NumberAnimation { duration: 350; easing.type: Easing.BezierSpline; easing.bezierCurve: entry.easeOutQuint }
        }
        Behavior on y {
            enabled: entry.animate
            NumberAnimation { duration: 350; easing.type: Easing.BezierSpline; easing.bezierCurve: entry.easeOutQuint }
        }
        Behavior on opacity {
            enabled: entry.animate
            NumberAnimation { duration: 100 }
        }

        transform: Translate { id: bob; y: 0 }
        SequentialAnimation {
            running: entry.bobbing && entry.visible && WindowPresence.shown
            loops: Animation.Infinite
            NumberAnimation { target: bob; property: "y"; from: 0; to: 8; duration: 1000; easing.type: Easing.InOutQuad }
            NumberAnimation { target: bob; property: "y"; from: 8; to: 0; duration: 1000; easing.type: Easing.InOutQuad }
        }

        FocusScope {
            anchors.fill: parent
            AnchoredContainer {
                id: container
                edge: entry.edge
                anchorOffset: entry.shownAnchorOffset
                duration: entry.animate ? 350 : 0
                radius: entry.radius
                margin: entry.margins()
                boxWidth: entry.desiredOverlayWidth
                borderColor: entry.borderColor
                borderWidth: entry.borderWidth
                fillColor: entry.fillColor
                maximumHeight: Math.max(0, entry.height - margin.top - margin.bottom)

                Flickable {
                    id: scroller
                    width: loader.width
                    height: Math.min(loader.height, container.maximumHeight)
                    contentWidth: width
                    contentHeight: loader.height
                    interactive: entry.scrollable
                    boundsBehavior: Flickable.StopAtBounds
                    clip: entry.scrollable
                    implicitWidth: loader.width
                    Loader {
                        id: loader
                        sourceComponent: entry.content
                        width: typeof entry.desiredOverlayWidth === "number" ? entry.desiredOverlayWidth
                               : (item ? item.implicitWidth : 0)
                        onLoaded: {
                            if (item.close !== undefined)
                                item.close = function() { entry.controller.close() }
                            for (const key in entry.contentProperties)
                                item[key] = entry.contentProperties[key]
                        }
                    }
                }
            }
        }
    }
}
