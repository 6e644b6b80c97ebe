import QtQuick
import Meridale
import "focus_traps.js" as FocusTraps

// Keeps the keyboard inside `scope` while `active` (a sheet, a dialog, a view over the whole
// window): Tab past its last control comes back to its first, Shift+Tab before its first goes to
// its last, and focus never lands on what lies behind it. Pop-ups opened from it keep theirs.
Item {
    id: trap
    property Item scope: parent
    property bool active: true
    property Item lastFocused: null
    // Only the newest trap in effect holds the keyboard.
    readonly property bool holding: active && visible && scope !== null && scope.visible
    onHoldingChanged: holding ? FocusTraps.enter(trap) : FocusTraps.leave(trap)
    Component.onCompleted: if (holding) FocusTraps.enter(trap)
    Component.onDestruction: FocusTraps.leave(trap)

    function holds(item) {
        for (let i = item; i; i = i.parent) if (i === trap.scope) return true
        return false
    }
    function inPopup(item) {
        for (let i = item; i; i = i.parent) {
            const kind = String(i)
            if (kind.startsWith("QQuickOverlay") || kind.startsWith("QQuickPopupItem")) return true
        }
        return false
    }
    // The scope's focus stops in Tab order.
    function stops() {
        const found = []
        if (!trap.scope) return found
        for (let i = trap.scope.nextItemInFocusChain(true); i && i !== trap.scope && trap.holds(i)
             && found.indexOf(i) < 0 && found.length < 500; i = i.nextItemInFocusChain(true))
            found.push(i)
        return found
    }
    function focusEdge(forward) {
        const all = stops()
        if (all.length === 0) return false
        all[forward ? 0 : all.length - 1].forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        return true
    }
    function keep() {
        const window = trap.Window.window
        if (!trap.holding || !window || !FocusTraps.isTop(trap)) return
        const now = window.activeFocusItem
        if (!now) return
        if (trap.holds(now)) {
            if (now !== trap.scope) trap.lastFocused = now
            return
        }
        if (trap.inPopup(now)) return
        const all = stops()
        // Out past the last stop: back at the first; out before the first: at the last.
        const target = all.length === 0 ? trap.scope
                       : trap.lastFocused === all[0] && all.length > 1 ? all[all.length - 1] : all[0]
        Qt.callLater(function() {
            if (trap && trap.holding && FocusTraps.isTop(trap) && target)
                target.forceActiveFocus(Qt.TabFocusReason)
        })
    }

    Connections {
        target: trap.Window.window
        function onActiveFocusItemChanged() { trap.keep() }
    }
}
