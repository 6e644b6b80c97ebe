import QtQuick
import Meridale

// A single "Reset" back to now for pages without the time-control bar. While live it fades out
// in place (`fade`) or slides 100 px down, and lets every press through.
Item {
    id: reset
    property bool fade: true
    property TimeControlsStore store: null
    property TimeControlsStore found: null
    readonly property TimeControlsStore resolvedStore: store !== null ? store : found
    readonly property bool custom: resolvedStore !== null && resolvedStore.isCustom
    readonly property var easeOutQuart: [0.25, 1, 0.5, 1, 1, 1]
    readonly property alias button: button

    implicitWidth: button.implicitWidth + 16
    implicitHeight: button.implicitHeight + 16
    enabled: custom

    Component.onCompleted: found = TimeControlsStores.nearest(reset)
    onParentChanged: found = TimeControlsStores.nearest(reset)

    SecondaryButton {
        id: button
        x: 8
        y: 8 + (reset.fade || reset.custom ? 0 : 100)
        opacity: !reset.fade || reset.custom ? 1 : 0
        text: Localization.revision >= 0 ? HomeActions.texts(reset).entityUiReset : ""
        icon: "undo"
        action: function() { if (reset.resolvedStore) reset.resolvedStore.clearCustomDateTime() }
        Behavior on y { NumberAnimation { duration: 350; easing.type: Easing.BezierSpline; easing.bezierCurve: reset.easeOutQuart } }
        Behavior on opacity { NumberAnimation { duration: 350; easing.type: Easing.BezierSpline; easing.bezierCurve: reset.easeOutQuart } }
    }
}
