import QtQuick
import Meridale

// A coach hint over a card: while `active` (and the window on screen), a hand sweeps along the card's bottom (where its
// slider lies) every 3.6 s, fading in and out, then rests for 0.6 s. The hand takes no input and
// may hang outside the card.
Item {
    id: hint
    default property alias content: holder.data
    property bool active: false
    property real verticalOffset: -16
    property real handSize: 48
    property int sweepDuration: 3000
    property int fadeDuration: 350
    property int pauseDuration: 600
    property real edgeInset: 48
    // 0 to 1 over one cycle.
    property real cycle: 0
    readonly property var placement: SliderHints.dragHand(cycle, width, sweepDuration,
                                                          fadeDuration, pauseDuration,
                                                          edgeInset, handSize)
    readonly property bool handVisible: active && placement.visible

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }

    DragHand {
        id: hand
        objectName: "slider-drag-hint-hand"
        visible: hint.handVisible
        opacity: hint.placement.opacity
        width: hint.handSize
        height: hint.handSize
        x: hint.placement.x
        y: hint.height - height - hint.verticalOffset
        z: 1
        Accessible.ignored: true
    }

    NumberAnimation on cycle {
        id: animation
        from: 0
        to: 1
        duration: hint.sweepDuration + hint.pauseDuration
        loops: Animation.Infinite
        running: hint.active && WindowPresence.shown
    }
    onActiveChanged: if (!active) cycle = 0
}
