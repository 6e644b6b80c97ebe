import QtQuick
import Meridale

// Back: pops the page when the router can; otherwise goes to `popTarget` ({routeName, title})
// announcing its title, or home as "Home". `backAction` replaces all of that. Escape and Alt+Left
// on the page do the same (NavigatorKeyboard).
AppBarButton {
    id: back
    property var backAction: null
    property var popTarget: null
    readonly property bool goesBack: true

    function goBack() {
        if (AppRouter.canPop()) {
            AppRouter.pop()
        } else if (popTarget) {
            FrameContext.setSystemTitle(popTarget.title)
            AppRouter.goNamed(popTarget.routeName)
        } else {
            FrameContext.setSystemTitle(FrameContext.texts.homeSystemTitle)
            AppRouter.goNamed("/home")
        }
    }

    objectName: "backButton"
    icon: LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"  // points along the reading direction
    tooltip: FrameContext.texts.commonGoBack || ""
    radius: 12
    squareLeftCorners: true
    // It touches the window's edge, where a ring outside it would be cut off: the ring lies inside.
    focusRingGap: -6
    action: () => back.backAction ? back.backAction() : back.goBack()
}
