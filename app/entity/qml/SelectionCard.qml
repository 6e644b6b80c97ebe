import QtQuick
import Meridale

// A selectable card: its content centred on a 5 % tinted rounded surface, outlined in the
// primary colour while selected, with a check badge at the top end that fades in; both change
// over 200 ms. A click calls `tapped`.
Item {
    id: card
    property bool selected: false
    property var colors: Theme.colors
    // 16 for a card; half its size for a round one.
    property real radius: 16
    // Not named "content": the sheets that hold these cards are "content" by id, and a card's
    // own property of that name would hide it from the handlers they give the card.
    default property alias cardContent: body.data
    signal tapped()

    implicitWidth: 100
    implicitHeight: 64

    Rectangle {
        id: surface
        anchors.fill: parent
        radius: card.radius
        antialiasing: true
        color: Qt.rgba(card.colors.onSurface.r, card.colors.onSurface.g, card.colors.onSurface.b, 0.05)
        border.width: 2
        border.color: card.selected ? card.colors.primary : "transparent"
        Behavior on border.color { ColorAnimation { duration: 200 } }
    }
    Item {
        id: body
        anchors.fill: parent
    }
    Rectangle {
        id: badge
        objectName: "checkBadge"
        anchors { top: parent.top; right: parent.right }
        width: 18
        height: 18
        radius: 6
        antialiasing: true
        color: card.colors.primary
        opacity: card.selected ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.4, 0, 1, 1, 1, 1] } }
        TazelIcon {
            anchors.centerIn: parent
            name: "check"
            size: 14
            color: card.colors.onPrimary
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }
}
