import QtQuick
import Meridale

// The keyboard focus ring every focusable item shows, drawn just outside its box (inside it, with
// a negative `gap`, where what holds the item clips at its edges): a dark band inside a light
// one. Whatever lies behind, one of the two stands out from it by well over 3 : 1 (black and
// white reach 4.5 : 1 or more over any colour), and they stand 21 : 1 from each other. Put it in
// the item (it fills its parent) and bind `shown` to the item's keyboard focus. When it shows,
// every list or scrolling view around the item scrolls just enough to show the ring and the item
// whole, clear of what a view says covers its foot (its function `coveredBottom()`: a bar drawn
// over it).
Item {
    id: ring
    property bool shown: parent ? parent.activeFocus : false
    // The corner radius of the item's own shape.
    property real radius: 12
    // How far outside the item's box the ring starts.
    property real gap: 2
    readonly property real band: 2

    anchors.fill: parent
    anchors.margins: -(gap + 2 * band)
    visible: shown
    z: 1000

    onShownChanged: if (shown) Qt.callLater(ring.bringIntoView)
    function bringIntoView() {
        const target = ring.parent
        if (!target || !ring.shown) return
        for (let view = target.parent; view; view = view.parent) {
            if (view.contentItem === undefined || view.contentY === undefined
                    || view.contentHeight === undefined || view.originY === undefined)
                continue
            // The ring and its item, whichever reaches further (a ring may lie inside it).
            const outer = ring.mapToItem(view.contentItem, 0, 0, ring.width, ring.height)
            const inner = target.mapToItem(view.contentItem, 0, 0, target.width, target.height)
            const top = Math.min(outer.y, inner.y)
            const box = { y: top, height: Math.max(outer.y + outer.height, inner.y + inner.height) - top }
            let y = view.contentY
            const open = view.height - (typeof view.coveredBottom === "function" ? view.coveredBottom() : 0)
            if (box.y < y) y = box.y
            else if (box.y + box.height > y + open) y = box.y + box.height - open
            const least = view.originY - (view.topMargin || 0)
            const most = view.originY + view.contentHeight + (view.bottomMargin || 0) - view.height
            y = Math.max(least, Math.min(y, most))
            if (y !== view.contentY) view.contentY = y
        }
    }

    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        radius: Math.max(0, ring.radius + ring.gap + 2 * ring.band)
        color: "transparent"
        border.width: ring.band
        border.color: "#FFFFFF"
        antialiasing: true
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: ring.band
        radius: Math.max(0, ring.radius + ring.gap + ring.band)
        color: "transparent"
        border.width: ring.band
        border.color: "#000000"
        antialiasing: true
    }
}
