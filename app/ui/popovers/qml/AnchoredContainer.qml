import QtQuick
import Meridale

// The pop-over's box with its arrow: the margin outside, inside it a box of `boxWidth` (or its
// content's width) painted by the anchor painter, holding the content clipped to the box. The
// arrow's place and the width glide over `duration` (ease-out-quint).
Item {
    id: container
    property int edge: 0
    // A number, or undefined for a centred arrow.
    property var anchorOffset: undefined
    property int duration: 0
    property real radius: 8
    property var margin: ({ left: 0, top: 0, right: 0, bottom: 0 })
    property var boxWidth: undefined
    property color borderColor: "transparent"
    property real borderWidth: 0
    property color fillColor: Theme.colors.surface
    property bool shadow: true
    // Largest height of the box (the content scrolls or is cut beyond it).
    property real maximumHeight: Infinity
    property alias contentItem: content
    default property alias contentData: content.data
    readonly property alias painter: painter
    readonly property var easeOutQuint: [0.23, 1, 0.32, 1, 1, 1]

    property real shownOffset: typeof anchorOffset === "number" ? anchorOffset : 0
    property real shownWidth: typeof boxWidth === "number" ? boxWidth : content.childrenRect.width
    Behavior on shownOffset {
        enabled: container.duration > 0
        NumberAnimation { duration: container.duration; easing.type: Easing.BezierSpline; easing.bezierCurve: container.easeOutQuint }
    }
    Behavior on shownWidth {
        enabled: container.duration > 0 && typeof container.boxWidth === "number"
        NumberAnimation { duration: container.duration; easing.type: Easing.BezierSpline; easing.bezierCurve: container.easeOutQuint }
    }

    implicitWidth: margin.left + margin.right + shownWidth
    implicitHeight: margin.top + margin.bottom + box.height
    width: implicitWidth
    height: implicitHeight

    Item {
        id: box
        x: container.margin.left
        y: container.margin.top
        width: container.shownWidth
        height: Math.min(content.childrenRect.height, container.maximumHeight)

        AnchorPainter {
            id: painter
            x: -bleed
            y: -bleed
            width: implicitWidth
            height: implicitHeight
            boxWidth: box.width
            boxHeight: box.height
            edge: container.edge
            anchorOffset: typeof container.anchorOffset === "number" ? container.shownOffset : undefined
            radius: container.radius
            fillColor: container.fillColor
            borderColor: container.borderColor
            borderWidth: container.borderWidth
            shadow: container.shadow
        }
        // Presses on the box stay in the pop-over.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
        }
        Item {
            id: content
            width: typeof container.boxWidth === "number" ? box.width : childrenRect.width
            height: box.height
            clip: true
        }
    }
}
