import QtQuick
import Meridale

// The bar of a pinned time at the bottom of a page: "Set Reminder" at the pinned moment and
// "Reset" back to now. It slides up while the time is custom and 56 px down out of view while
// live, when it also lets every press through to what lies under it.
Item {
    id: overlay
    // The entity a reminder is offered for; null: the store's focal entity.
    property var entity: null
    // Null: the nearest store above.
    property TimeControlsStore store: null
    property TimeControlsStore found: null
    readonly property TimeControlsStore resolvedStore: store !== null ? store : found
    readonly property bool custom: resolvedStore !== null && resolvedStore.isCustom
    // Built again in a language chosen meanwhile.
    readonly property var texts: Localization.revision >= 0 ? HomeActions.texts(overlay) : ({})
    readonly property var easeOutQuart: [0.25, 1, 0.5, 1, 1, 1]
    readonly property alias offset: bar.y
    readonly property alias resetButton: resetButton
    readonly property alias reminderButton: reminderButton

    implicitHeight: 48
    clip: true
    // While live nothing here takes a press.
    enabled: custom

    Component.onCompleted: found = TimeControlsStores.nearest(overlay)
    onParentChanged: found = TimeControlsStores.nearest(overlay)

    Item {
        id: bar
        width: parent.width
        height: 48
        y: overlay.custom ? 0 : 56
        // Out of view, out of the screen reader's tree too.
        visible: overlay.custom || y < 56
        Behavior on y { NumberAnimation { duration: 350; easing.type: Easing.BezierSpline; easing.bezierCurve: overlay.easeOutQuart } }

        // Square bottom corners: the rounded box reaches past the bottom edge.
        Item {
            anchors.fill: parent
            clip: true
            Rectangle {
                width: parent.width
                height: parent.height + 16
                radius: 16
                color: Theme.colors.surface
                border.width: 1
                border.color: Theme.colors.outlineVariant
            }
        }
        TazelTextButton {
            id: reminderButton
            // The bar clips at its edges: the focus ring stays within its height.
            focusRingGap: -3
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: overlay.texts.entityUiSetReminder
            icon: "notifications_active_outlined"
            topPadding: 8
            bottomPadding: 8
            action: function() { HomeActions.setReminder(overlay, overlay.resolvedStore, overlay.entity) }
        }
        TazelTextButton {
            id: resetButton
            // The bar clips at its edges: the focus ring stays within its height.
            focusRingGap: -3
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: overlay.texts.entityUiReset
            icon: "undo"
            topPadding: 8
            bottomPadding: 8
            action: function() {
                HomeActions.click()
                if (overlay.resolvedStore) overlay.resolvedStore.clearCustomDateTime()
            }
        }
    }
}
