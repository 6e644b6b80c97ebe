import QtQuick
import Meridale

// The row of the tags in use, 34 high: one chip per tag toggling the home tag filter. Choosing
// a tag posts "tags_filtered"; letting one go posts nothing.
ListView {
    id: tagRow
    property HomeStore store: null
    // The page's colours (the chips and badges take its on-surface colour).
    property var colors: Theme.colors
    // Told the tag of a chip the keyboard changed (see TagItemView).
    property var keyedAction: null
    // Puts the keyboard's focus on the chip of `tag`, scrolled into view.
    function focusTag(tag) {
        const index = (store ? store.liveTags : []).indexOf(tag)
        if (index < 0) return
        positionViewAtIndex(index, ListView.Contain)
        const chip = itemAtIndex(index)
        if (chip) chip.takeFocus()
    }
    orientation: ListView.Horizontal
    implicitHeight: 34
    height: 34
    spacing: 8
    leftMargin: 8
    rightMargin: 8
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: store ? store.liveTags : []
    delegate: TagItemView {
        required property string modelData
        height: 34
        tag: modelData
        store: tagRow.store
        on: tagRow.colors.onSurface
        keyedAction: tagRow.keyedAction
        toggledAction: function(selected) {
            if (selected) HomeActions.record("tagsFiltered")
        }
    }
}
