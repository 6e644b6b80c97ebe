import QtQuick
import QtQuick.Controls
import Meridale

// The home list: the tag row (scrolling with the list, or standing above it while a tag filter
// is set), the group card of the chosen tags pinned above the list, the entity cards in display order (only the rows in view are built) and a 180 px
// spacer that lets the last card scroll clear of the bar and the user's own card. In the reorder
// mode a row dragged near an edge scrolls the listView.
Item {
    id: area
    property HomeStore store: null
    property TimeControlsStore timeControls: null
    property bool alwaysShowScrollbars: true
    readonly property bool tagged: store !== null && store.tagged
    readonly property bool filtering: store !== null && store.selectedTags.length > 0
    readonly property alias list: listView

    function scrollToTop() { scrollAnimation.restart() }

    // A chip chosen or let go from the keyboard moves its row (above the list while filtering, at
    // the list's top otherwise): the focus follows it to the row now shown.
    function focusTagInShownRow(tag) {
        Qt.callLater(function() {
            const row = area.filtering ? fixedRow : (listView.headerItem ? listView.headerItem.tags : null)
            if (row && row.visible) row.focusTag(tag)
        })
    }

    TagsView {
        id: fixedRow
        visible: area.tagged && area.filtering
        width: parent.width
        height: visible ? 34 : 0
        store: area.store
        keyedAction: area.focusTagInShownRow
    }

    // The group card of the chosen tags, pinned above the list: it comes up from 32 px below,
    // growing from 0.9 and from no height, and leaves the same way (400 ms).
    Item {
        id: groupHeader
        objectName: "homeGroupHeader"
        anchors.top: fixedRow.bottom
        width: parent.width
        property real shown: area.filtering ? 1 : 0
        Behavior on shown { NumberAnimation { duration: 400; easing.type: Easing.InOutQuart } }
        height: groupLoader.item ? groupLoader.item.implicitHeight * shown : 0
        clip: true
        Rectangle { anchors.fill: parent; color: Theme.colors.surface }
        Loader {
            id: groupLoader
            active: area.filtering || groupHeader.shown > 0
            width: parent.width
            sourceComponent: BulkTagEntityCard {
                objectName: "homeGroupCard"
                width: groupHeader.width
                tags: area.store ? area.store.selectedTags : []
                margin: ({left: 0, top: 8, right: 0, bottom: 0})
                borderRadius: 0
                homeStore: area.store
                store: area.timeControls
                opacity: groupHeader.shown
                transform: [
                    Scale { origin.x: groupHeader.width / 2; xScale: 0.9 + 0.1 * groupHeader.shown; yScale: xScale },
                    Translate { y: 32 * (1 - groupHeader.shown) }
                ]
            }
        }
    }

    ListView {
        id: listView
        objectName: "homeList"
        Accessible.role: Accessible.List
        anchors.top: groupHeader.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        topMargin: 4
        cacheBuffer: 400
        model: HomeEntitiesModel { id: rows; store: area.store }
        header: Item {
            width: listView.width
            height: area.tagged && !area.filtering ? 34 : 0
            // A list at its start stays there when the tag row comes or goes (a filter chosen or
            // let go): the row shows whole, never scrolled off above the first card.
            onHeightChanged: {
                if (listView.contentY <= -listView.topMargin)
                    listView.contentY = -height - listView.topMargin
            }
            readonly property alias tags: headerTags
            TagsView {
                id: headerTags
                visible: area.tagged && !area.filtering
                width: parent.width
                store: area.store
                keyedAction: area.focusTagInShownRow
            }
        }
        footer: Item { width: listView.width; height: 4 + 180 }
        delegate: EntityItemView {
            required property var model
            entity: model.entity
            entityId: model.entityId
            shown: model.shown
            index: model.index
            list: listView
            store: area.store
            timeControls: area.timeControls
        }
        ScrollBar.vertical: ScrollBar {
            id: scrollBar
            objectName: "homeScrollBar"
            policy: area.alwaysShowScrollbars ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            width: 5
            // Shown while the list is scrolled or the bar is used, and only when there is
            // something to scroll; always when the setting asks for it.
            contentItem: Rectangle {
                radius: 5
                implicitWidth: 5
                color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.4)
                opacity: scrollBar.size < 1 && (scrollBar.policy === ScrollBar.AlwaysOn || scrollBar.active) ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 250 } }
            }
        }

        // ---- dragging a row ----
        property Item draggedRow: null
        property real edgeSpeed: 0
        function dragMoved(row, mouseY) {
            draggedRow = row
            const y = row.mapToItem(listView, 0, mouseY).y
            edgeSpeed = y < 48 ? -(48 - y) / 48 : y > height - 48 ? (y - height + 48) / 48 : 0
            if (edgeSpeed !== 0) autoScroll.start()
        }
        function dropIndex(row) {
            const centre = row.y + row.dragShift + row.height / 2
            const found = indexAt(width / 2, centre)
            if (found >= 0) return found
            return centre < 0 ? 0 : count - 1
        }
        function dragEnded() {
            autoScroll.stop()
            draggedRow = null
        }
        Timer {
            id: autoScroll
            interval: 16
            repeat: true
            onTriggered: {
                const row = listView.draggedRow
                if (!row || listView.edgeSpeed === 0) { stop(); return }
                // Speed factor 50: up to 50 px a frame at the very edge.
                const before = listView.contentY
                const top = listView.originY - listView.topMargin
                const bottom = listView.originY + listView.contentHeight - listView.height
                listView.contentY = Math.max(top, Math.min(bottom, listView.contentY + 50 * listView.edgeSpeed / 4))
                row.dragShift += listView.contentY - before
            }
        }
    }

    NumberAnimation {
        id: scrollAnimation
        target: listView
        property: "contentY"
        to: listView.originY - listView.topMargin
        duration: 500
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.25, 1, 0.5, 1, 1, 1]
    }
}
