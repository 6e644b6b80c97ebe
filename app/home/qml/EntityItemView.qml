import QtQuick
import Meridale

// One row of the home list: the entity's card. It hides (fading and folding, 600 ms) when the
// tag filter leaves it out, enters by fading up from 50 px below when it first shows an entity or
// the entity changes, and in the reorder mode shows a drag handle and takes drags over the whole
// card. `list` (the ListView) moves the dragged row.
Item {
    id: row
    property var entity: null
    property string entityId: ""
    property int index: 0
    property HomeStore store: null
    property TimeControlsStore timeControls: null
    property bool shown: true
    property Item list: null
    readonly property bool reorderable: store !== null && store.isReorderable
    readonly property var easeOutQuart: [0.25, 1, 0.5, 1, 1, 1]
    readonly property var easeInOutQuart: [0.76, 0, 0.24, 1, 1, 1]
    readonly property alias card: card
    readonly property alias dragArea: dragArea
    // Where the dragged row is drawn relative to its place.
    property real dragShift: 0
    property bool dragging: false

    width: list ? list.width : 360
    height: shown ? card.implicitHeight : 0
    opacity: shown ? 1 : 0
    clip: true
    z: dragging ? 10 : 0
    Behavior on height { NumberAnimation { duration: 600; easing.type: Easing.BezierSpline; easing.bezierCurve: row.easeInOutQuart } }
    Behavior on opacity { NumberAnimation { duration: 600; easing.type: Easing.BezierSpline; easing.bezierCurve: row.easeInOutQuart } }

    // Under the card and over it: on the software scene graph, a step of a scrub draws the whole
    // row again, gaps and all, so that the rows in view make one area to draw. The window finds
    // that area going over the nodes from the front and draws it going from the back: either
    // way, the row's whole box is the first it meets.
    RowBackdrop {
        anchors.fill: parent
        moment: card.cardState.shownHour
    }

    EntityCard {
        id: card
        width: row.width
        y: row.dragShift
        entity: row.entity
        store: row.timeControls
        bodyHeight: 110
        sliderHeight: 65
        topWavePadding: 0
        bottomWavePadding: 8
        borderRadius: 16
        margin: ({left: 10, top: 4, right: 10, bottom: 4})
        horizontalPadding: 10
        enableContextMenu: true
        trailing: row.reorderable ? handle : null
        sliderSlid: function() { HomeActions.record("otherSliderSlid") }
        customTimePicked: function() { HomeActions.record("otherCustomTimePicked") }
        viewDetails: function() { HomeActions.viewDetails(row, row.entity, false) }

        // The entry: up from 50 px below while fading in.
        property real entry: 1
        opacity: entry
        transform: Translate { y: 50 * (1 - card.entry) }
    }
    RowBackdrop {
        anchors.fill: parent
        moment: card.cardState.shownHour
    }

    Component {
        id: handle
        Item {
            implicitWidth: 24
            implicitHeight: 40
            TazelIcon {
                y: 16
                name: "drag_handle"
                size: 24
                color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.85)
            }
        }
    }

    NumberAnimation {
        id: entryAnimation
        target: card
        property: "entry"
        to: 1
        duration: 350
        easing.type: Easing.BezierSpline
        easing.bezierCurve: row.easeOutQuart
    }
    function playEntry() {
        if (reorderable) return
        card.entry = 0
        entryAnimation.restart()
    }
    onEntityChanged: playEntry()
    Component.onCompleted: playEntry()

    // In the reorder mode a press that moves drags this row at once.
    MouseArea {
        id: dragArea
        anchors.fill: parent
        enabled: row.reorderable
        visible: enabled
        preventStealing: true
        property real startY: 0
        onPressed: function(mouse) { startY = mouse.y }
        onPositionChanged: function(mouse) {
            if (!row.dragging) {
                if (Math.abs(mouse.y - startY) < 1) return
                row.dragging = true
                if (row.store) row.store.setSortBy()
            }
            row.dragShift = mouse.y - startY
            if (row.list) row.list.dragMoved(row, mouse.y)
        }
        onReleased: row.finishDrag()
        onCanceled: row.finishDrag()
    }

    function finishDrag() {
        if (!dragging) return
        const target = list ? list.dropIndex(row) : index
        dragging = false
        dragShift = 0
        if (list) list.dragEnded()
        if (target >= 0 && target !== index && store) {
            store.moveEntity(index, target)
            HomeActions.record("entityReordered")
        }
    }
}
