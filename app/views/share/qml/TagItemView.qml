import QtQuick
import Meridale

// One tag of the home tag row: a chip that adds its tag to the home tag filter or removes it
// (which ends the reorder mode), with the number of entities carrying it from two on, in plain
// digits. `toggledAction` (a function or null) hears the chip's new state after a tap.
TagChip {
    id: tagItem
    property HomeStore store: null
    property var toggledAction: null
    // Told the tag after a press from the keyboard changed it: the row the chip stands in can go
    // (a filter chosen or let go), and the keyboard's focus goes on to the same tag in the other.
    property var keyedAction: null
    // The store tells of every change of a count, an account-only one included.
    readonly property int count: store ? (store.tagCounts[tag] || 0) : 0

    objectName: "tagChip_" + tag
    compact: true
    selected: store !== null && store.selectedTags.indexOf(tag) >= 0
    trailing: count === 1 ? null : badge
    tapAction: function() {
        if (!tagItem.store) return
        const keyed = tagItem.keyFocused
        const now = tagItem.store.toggleTag(tagItem.tag)
        if (tagItem.toggledAction) tagItem.toggledAction(now)
        if (keyed && tagItem.keyedAction) tagItem.keyedAction(tagItem.tag)
    }

    Component {
        id: badge
        Rectangle {
            objectName: "tagCountBadge"
            implicitWidth: countText.implicitWidth + 8
            implicitHeight: countText.implicitHeight
            radius: 4
            color: Qt.rgba(tagItem.on.r, tagItem.on.g, tagItem.on.b, 0.2)
            Behavior on implicitWidth { NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 1, 0.5, 1, 1, 1] } }
            Text {
                id: countText
                anchors.centerIn: parent
                text: String(tagItem.count)
                color: tagItem.on
                font.pixelSize: 10
            }
        }
    }
}
