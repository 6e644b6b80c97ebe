import QtQuick
import Meridale

// A coach hint over a card's clock: while `active` (and the window on screen), a hand pulses (scale 1 to 0.78 and back,
// 650 ms each way) with its box `handTop` from the card's top and `handEnd` from its end edge. The hand
// takes no input and is hidden from screen readers.
Item {
    id: hint
    default property alias content: holder.data
    property bool active: false
    property real handSize: 48
    property real handTop: 20
    property real handEnd: 66
    property int pulseDuration: 650
    property real pulse: 0

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }

    DragHand {
        objectName: "clock-tap-hint-hand"
        visible: hint.active
        width: hint.handSize
        height: hint.handSize
        y: hint.handTop
        x: Qt.application.layoutDirection === Qt.RightToLeft ? hint.handEnd
                                                              : hint.width - hint.handEnd - width
        z: 1
        transformOrigin: Item.TopLeft
        scale: SliderHints.clockScale(hint.pulse)
        Accessible.ignored: true
    }

    SequentialAnimation {
        running: hint.active && WindowPresence.shown
        loops: Animation.Infinite
        NumberAnimation { target: hint; property: "pulse"; from: 0; to: 1; duration: hint.pulseDuration }
        NumberAnimation { target: hint; property: "pulse"; from: 1; to: 0; duration: hint.pulseDuration }
    }
    onActiveChanged: if (!active) pulse = 0
}
