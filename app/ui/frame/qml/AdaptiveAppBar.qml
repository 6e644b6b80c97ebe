import QtQuick
import Meridale

// The 40-pixel bar that pages put into their scaffold: the back control, the title, the
// actions. Without `leading` it shows a back button of its own when the page can be dismissed.
Item {
    id: bar
    property var title: undefined
    property Item leading: null
    property list<Item> actions
    property var backgroundColor: undefined
    property bool automaticallyImplyLeading: true
    property bool collapsed: false
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    // What the scaffold reserves at most for its top area, also when collapsed.
    readonly property real preferredHeight: FrameContext.windowToolbarHeight + 8 + 40
    // Re-read on every route change and every settings change.
    readonly property bool canDismiss: settings.revision >= 0 && AppRouter.location.length >= 0
                                       && AppRouter.canPop()
    readonly property bool impliesLeading: leading === null && automaticallyImplyLeading && canDismiss
    readonly property alias row: row

    implicitHeight: collapsed ? 0 : 40
    height: implicitHeight
    clip: true
    Accessible.role: Accessible.Pane

    SettingsBoxListener { id: settings; objectName: "appBarSettings" }

    Rectangle {
        anchors.fill: parent
        color: bar.backgroundColor !== undefined ? bar.backgroundColor : "transparent"
    }
    Component {
        id: automaticBack
        AppBarButton {
            objectName: "automaticBack"
            readonly property bool goesBack: true
            themeMode: bar.themeMode
            icon: LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"  // points along the reading direction
            tooltip: FrameContext.texts.commonGoBack || ""
            // At the window's edge, where a ring outside it would be cut off: the ring lies inside.
            focusRingGap: -6
            action: () => AppRouter.pop()
        }
    }
    Loader {
        id: automatic
        active: bar.impliesLeading
        sourceComponent: automaticBack
    }
    DefaultBottomBar {
        id: row
        anchors.fill: parent
        // The loader is an empty box while no back control is implied.
        leading: bar.leading !== null ? bar.leading : automatic
        title: bar.title
        actions: bar.actions
        textColor: bar.colors.onSurface
    }
}
