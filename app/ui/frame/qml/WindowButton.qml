import QtQuick
import Meridale

// One 46 × 32 caption button: its background fades in over 100 ms on hover and out over 200 ms,
// the icon colour changes at once; a tap runs `pressAction` after the frame.
Item {
    id: button
    property int kind: WindowButtonIcon.Minimize
    property bool dark: false
    property bool interactive: true
    property var pressAction: null
    // What a screen reader calls it. The window manager's keys do what these do, so they are no
    // Tab stop.
    property string name: ""
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: if (button.interactive && button.pressAction) button.pressAction()
    // Off: colours change at once (tests, screenshots).
    property bool animated: true
    readonly property alias mouse: mouse
    readonly property alias look: look

    width: 46
    height: 32

    WindowButtonLook {
        id: look
        closeButton: button.kind === WindowButtonIcon.Close
        dark: button.dark
        active: mouse.active
        mouseOver: mouse.isMouseOver
        mouseDown: mouse.isMouseDown
    }
    Rectangle {
        objectName: "background"
        anchors.fill: parent
        color: look.background
        Behavior on color {
            enabled: button.animated
            ColorAnimation {
                duration: mouse.isMouseOver ? 100 : 200
                easing.type: Easing.BezierSpline
                easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
            }
        }
    }
    WindowButtonIcon {
        objectName: "icon"
        x: 10
        y: 10
        width: parent.width - 20
        height: parent.height - 20
        kind: button.kind
        color: look.icon
    }
    MouseStateBuilder {
        id: mouse
        anchors.fill: parent
        active: button.interactive
        onActivated: if (button.pressAction) button.pressAction()
    }
}
