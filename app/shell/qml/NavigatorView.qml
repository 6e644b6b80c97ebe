import QtQuick
import QtQuick.Controls
import Meridale

// The page stack of one navigator: follows the router's pages of its shell (-1: the root
// navigator), keeping the pages that stay, pushing, popping or replacing the others with the
// transition of the page that comes in (or, on a pop, of the page that goes).
Item {
    id: navigator
    property int shell: -1
    // Off: changes apply without a transition (tests, hidden navigators).
    property bool animated: true
    readonly property int depth: stack.depth
    readonly property Item currentPage: stack.currentItem
    readonly property bool busy: stack.busy
    // The keys of the pages on the stack, bottom to top.
    property var keys: []

    RouteTransitions { id: transitions }
    TazelZoomTransitions { id: zoomTransitions }
    Component { id: pageComponent; RoutePage {} }

    StackView {
        id: stack
        anchors.fill: parent
    }

    // Escape and Alt+Left go back from the page in front as its back control does; the keyboard
    // comes back to the control that opened a page when the page closes.
    NavigatorKeyboard {
        page: stack.currentItem
        depth: stack.depth
        busy: stack.busy
    }

    // Pop-overs, tutorial signs and dropdown menus of this navigator's pages.
    OverlayLayer {
        objectName: "overlayLayer"
        anchors.fill: parent
    }

    function useTransitions(kind) {
        const zoom = kind === "zoom"
        stack.pushEnter = zoom ? zoomTransitions.pushEnter : transitions.materialEnter
        stack.pushExit = zoom ? zoomTransitions.pushExit : transitions.materialExit
        stack.popEnter = zoom ? zoomTransitions.popEnter : transitions.materialPopEnter
        stack.popExit = zoom ? zoomTransitions.popExit : transitions.materialPopExit
        stack.replaceEnter = stack.pushEnter
        stack.replaceExit = stack.pushExit
    }

    function sync() {
        const pages = AppRouter.pages(shell)
        let kept = 0
        while (kept < keys.length && kept < pages.length && keys[kept] === pages[kept].key)
            ++kept
        const removing = keys.length - kept
        const adding = pages.length - kept
        if (removing === 0 && adding === 0)
            return
        const animate = animated && navigator.visible && keys.length > 0 && pages.length > 0
        const operation = animate ? StackView.Transition : StackView.Immediate
        useTransitions(adding > 0 ? pages[pages.length - 1].kind
                                  : (stack.currentItem ? stack.currentItem.kind : "material"))
        const items = []
        for (let i = kept; i < pages.length; ++i)
            items.push(pageComponent, { route: pages[i] })
        if (adding === 0) {
            if (kept === 0)
                stack.clear(operation)
            else
                stack.pop(stack.get(kept - 1, StackView.ForceLoad), operation)
        } else if (removing === 0) {
            stack.push(items, operation)
        } else {
            stack.replace(kept === 0 ? null : stack.get(kept, StackView.ForceLoad), items, operation)
        }
        keys = pages.map(page => page.key)
    }

    Connections {
        target: AppRouter
        function onChanged() { navigator.sync() }
    }
    Component.onCompleted: sync()
}
