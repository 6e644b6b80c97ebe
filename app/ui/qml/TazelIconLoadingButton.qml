import QtQuick
import Meridale

// An icon that turns into a spinner while `loading`; it takes no taps then. Loading, it is
// 24 × 24 plus padding whatever the icon's size.
Item {
    id: button
    property string icon
    property bool loading: false
    property var action
    property var foregroundColor: undefined
    property var backgroundColor: undefined
    property real padding: 8
    property string tooltip: ""
    property alias themeMode: well.themeMode
    readonly property alias well: well
    readonly property var colors: well.themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : well.themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property color foreground: foregroundColor !== undefined ? foregroundColor
                                                                       : colors.primaryInk

    implicitWidth: 24 + 2 * padding
    implicitHeight: 24 + 2 * padding

    TazelWell {
        id: well
        anchors.fill: parent
        action: button.loading ? null : button.action
        tooltip: button.tooltip
        color: button.backgroundColor
        shape: TazelWellSurface.Rectangle
        radius: 16

        TazelIcon {
            anchors.centerIn: parent
            name: button.icon
            size: 24
            color: button.foregroundColor !== undefined ? button.foregroundColor
                                                         : button.colors.onSurface
            opacity: button.loading ? 0 : 1
            scale: button.loading ? 0 : 1
            Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 1, 0.5, 1, 1, 1] } }
            Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 1, 0.5, 1, 1, 1] } }
        }
        TazelSpinner {
            objectName: "loading"
            anchors.centerIn: parent
            width: 24
            height: 24
            color: button.foreground
            opacity: button.loading ? 1 : 0
            scale: button.loading ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 1, 0.5, 1, 1, 1] } }
            Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 1, 0.5, 1, 1, 1] } }
        }
    }
}
