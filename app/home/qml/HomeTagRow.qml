import QtQuick
import Meridale

// The row of the tags in use: one chip per tag with the number of entities that carry it (none
// for one), toggling the home tag filter; a selection ends the reorder mode.
ListView {
    id: tagRow
    property HomeStore store: null
    orientation: ListView.Horizontal
    implicitHeight: 34
    height: 34
    spacing: 8
    leftMargin: 8
    rightMargin: 8
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: store ? store.liveTags : []
    delegate: TagChip {
        id: chip
        required property string modelData
        readonly property int count: tagRow.store ? (tagRow.store.entityCount, tagRow.store.tagCount(modelData)) : 0
        height: 34
        tag: modelData
        compact: true
        selected: tagRow.store !== null && tagRow.store.selectedTags.indexOf(modelData) >= 0
        trailing: count === 1 ? null : badge
        tapAction: function() {
            if (tagRow.store.toggleTag(chip.modelData)) HomeActions.record("tagsFiltered")
        }
        Component {
            id: badge
            Rectangle {
                implicitWidth: countText.implicitWidth + 8
                implicitHeight: countText.implicitHeight
                radius: 4
                color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.2)
                Behavior on implicitWidth { NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 1, 0.5, 1, 1, 1] } }
                Text {
                    id: countText
                    anchors.centerIn: parent
                    text: String(chip.count)
                    color: Theme.colors.onSurface
                    font.pixelSize: 10
                }
            }
        }
    }
}
