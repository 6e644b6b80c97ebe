import QtQuick
import Meridale

// One tag as a stadium chip. Selected: darker fill, outline and a check icon. Each change of
// `selected` spins the icon once (clockwise when selected) while it grows and rises, and 150 ms
// later it settles back down at 0.96 of its size. `tapAction` null makes the chip inert.
Item {
    id: chip
    property string tag
    property bool selected: false
    property var tapAction: null
    // A smaller hop (the home tag row).
    property bool compact: false
    property Component trailing: null
    // The text, icon and fill colour: the theme's on-surface unless the page has its own theme.
    property color on: Theme.colors.onSurface
    readonly property var easeOutQuart: [0.25, 1, 0.5, 1, 1, 1]
    readonly property var easeOutBack: [0.175, 0.885, 0.32, 1.275, 1, 1]
    readonly property real hop: compact ? 5 : 10
    // The icon's animated values, for tests.
    readonly property alias iconAngle: spin.angle
    readonly property alias iconScale: grow.xScale
    readonly property alias iconShift: lift.y
    readonly property alias well: well
    property real settleDelay: 0

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 12

    Rectangle {
        id: fill
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(chip.on.r, chip.on.g, chip.on.b, chip.selected ? 0.15 : 0.07)
        border.width: 1
        border.color: Qt.rgba(chip.on.r, chip.on.g, chip.on.b, chip.selected ? 0.3 : 0)
        Behavior on color { ColorAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: chip.easeOutQuart } }
        Behavior on border.color { ColorAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: chip.easeOutQuart } }
    }

    // Whether the keyboard's focus is on the chip, and a way to put it there.
    readonly property bool keyFocused: well.activeFocus
    function takeFocus() { well.forceActiveFocus(Qt.TabFocusReason) }

    TazelWell {
        id: well
        anchors.fill: parent
        color: "transparent"
        radius: 16
        action: chip.tapAction ? function() { HomeActions.click(); chip.tapAction() } : null
        // A toggle to a screen reader: the tag's name, pressed while it filters.
        Accessible.name: chip.tag
        Accessible.checkable: true
        Accessible.checked: chip.selected
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6

        Item {
            width: 16
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            TazelIcon {
                anchors.fill: parent
                name: chip.selected ? "check_circle" : "sell"
                size: 16
                color: chip.on
                transform: [
                    Rotation { id: spin; origin.x: 8; origin.y: 8 },
                    Scale { id: grow; origin.x: 8; origin.y: 8; yScale: xScale },
                    Translate { id: lift }
                ]
            }
        }
        Row {
            spacing: 4
            anchors.verticalCenter: parent.verticalCenter
            Text {
                text: chip.tag
                color: chip.on
                font.family: Theme.fontFamily
                font.pixelSize: 14
                lineHeight: 1.0
                anchors.verticalCenter: parent.verticalCenter
            }
            Loader {
                sourceComponent: chip.trailing
                visible: status === Loader.Ready
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    SequentialAnimation {
        id: bounce
        ScriptAction { script: { spin.angle = 0; grow.xScale = 1; lift.y = 0 } }
        ParallelAnimation {
            NumberAnimation { id: spinTurn; target: spin; property: "angle"; duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: chip.easeOutQuart }
            NumberAnimation { target: grow; property: "xScale"; to: 1.2; duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: chip.easeOutQuart }
            NumberAnimation { target: lift; property: "y"; to: -chip.hop; duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: chip.easeOutQuart }
        }
        // A timed step rather than a pause: a running pause alone moves on a real timer,
        // outside the frames that drive every other animation.
        NumberAnimation { target: chip; property: "settleDelay"; from: 0; to: 1; duration: 150 }
        ParallelAnimation {
            NumberAnimation { target: grow; property: "xScale"; to: 0.96; duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: chip.easeOutBack }
            NumberAnimation { target: lift; property: "y"; to: 0; duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: chip.easeOutBack }
        }
    }
    onSelectedChanged: {
        spinTurn.to = selected ? 360 : -360
        bounce.restart()
    }
}
