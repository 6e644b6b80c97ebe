import QtQuick

// A slot whose content grows in (fading in and scaling up from nothing) and shrinks out over
// 150 ms, while the slot's width follows, so neighbours slide aside.
Item {
    id: slot
    property bool shown: false
    property real shownWidth: 0
    default property alias content: holder.data

    width: shown ? shownWidth : 0
    clip: false
    Behavior on width { NumberAnimation { duration: 150; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 1, 0.5, 1, 1, 1] } }

    Item {
        id: holder
        width: childrenRect.width
        height: childrenRect.height
        anchors.verticalCenter: parent.verticalCenter
        opacity: slot.shown ? 1 : 0
        scale: slot.shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 1, 0.5, 1, 1, 1] } }
        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 1, 0.5, 1, 1, 1] } }
    }
}
