import QtQuick
import QtQuick.Controls
import Meridale

// The application's root view: the routed pages with the layers over every page (window
// buttons, the drag strip, the session-restore banner, the start's notice, sheets, the
// forced-update screen), the global shortcuts; or, when start-up failed, the failure view alone.
// The page titles become the window's title.
Rectangle {
    id: root
    anchors.fill: parent
    color: Theme.scaffoldBackground
    // Right-to-left languages mirror every page.
    LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
    LayoutMirroring.childrenInherit: true
    // Pop-ups, menus and dialogs open in the window's pop-up layer, which lies beside this view
    // rather than in it: it mirrors with it.
    readonly property Item popupLayer: Overlay.overlay
    function mirrorPopupLayer() {
        if (!popupLayer) return
        popupLayer.LayoutMirroring.enabled = LayoutMirroring.enabled
        popupLayer.LayoutMirroring.childrenInherit = true
    }
    onPopupLayerChanged: mirrorPopupLayer()
    LayoutMirroring.onEnabledChanged: mirrorPopupLayer()
    Component.onCompleted: mirrorPopupLayer()

    SystemTitleHandler { }

    // The cards' share intents end here: the share sheets open over the raising card's page.
    function handleIntent(kind, payload) { return shareIntents.handle(kind, payload) }
    ShareIntentHandler { id: shareIntents }

    Loader {
        anchors.fill: parent
        active: AppShell.phase === "failed"
        sourceComponent: StartupFailureView { error: AppShell.failure }
    }

    Item {
        id: shell
        anchors.fill: parent
        visible: AppShell.phase === "running"
        enabled: !AppShell.unsupportedVersion

        RouterView {
            id: routerView
            objectName: "routerView"
            anchors.fill: parent
        }

        // The window is moved by a drag that starts here; taps go through to the pages.
        Item {
            objectName: "dragStrip"
            visible: !AppShell.trayMode
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: AppShell.titleBarHeight + 8
            DragHandler {
                target: null
                onActiveChanged: if (active) AppShell.startDragging()
            }
        }

        WindowButtons {
            id: windowButtons
            objectName: "windowButtons"
            visible: !AppShell.trayMode
            // Over a first-run sky the buttons take the ink of what lies behind them. (Not named
            // "shell": that is the shell host's id in this file, which a name in a binding means.)
            readonly property var routeShell: AppRouter.shells[AppRouter.activeShell]
            readonly property var sky: routeShell && routeShell.view === "SkyShellBackground"
                                       ? SkyShellBackgrounds.current : null
            // Each button on its own, over what lies right behind it: a first-run sky (and its sun
            // or moon), or the sky of a page that shows one under the caption.
            themeModeOf: function(button) {
                const box = button.mapToItem(null, 0, 0, button.width, button.height)
                const settled = [windowButtons.x, windowButtons.y, windowButtons.width, button.x]
                const sky = windowButtons.sky
                if (sky) {
                    return (sky.sunRect, sky.hour, sky.windowSize, SkyInk.isDark(sky.colorBehind(box)))
                           ? TazelWellSurface.Dark : TazelWellSurface.Light
                }
                const pageSky = SkyInk.windowSky
                if (pageSky) {
                    return (pageSky.hour, pageSky.dark, pageSky.width,
                            SkyInk.overSky(pageSky, [{item: button, large: true}]).lightInk)
                           ? TazelWellSurface.Dark : TazelWellSurface.Light
                }
                return TazelWellSurface.InEffect
            }
            anchors.top: parent.top
            anchors.right: parent.right
        }

        SessionRestoreBanner {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            y: AppShell.titleBarHeight + 16
        }

        ThemeSwitchBubble { objectName: "themeSwitchBubble" }

        StartNoticeBar { objectName: "startNotice" }

        BottomSheetHost {
            anchors.fill: parent
            toolbarHeight: AppShell.titleBarHeight
        }
    }

    // Absorbs every pointer event while the version is unsupported.
    MouseArea {
        anchors.fill: parent
        visible: AppShell.unsupportedVersion
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => wheel.accepted = true
    }
    Loader {
        objectName: "forcedUpdate"
        anchors.fill: parent
        active: AppShell.unsupportedVersion && AppShell.phase === "running"
        visible: active
        sourceComponent: ForcedUpdateScreen {}
    }

    // The desktop's standard keys beside the program's own: Ctrl+, and Alt+, settings, Ctrl+N and
    // Alt+N a new card, Ctrl+W closes the window as its close button does, Ctrl+Q quits.
    Shortcut {
        sequences: ["Alt+,", "Ctrl+,"]
        context: Qt.ApplicationShortcut
        enabled: AppShell.phase === "running"
        onActivated: AppRouter.go("/settings")
    }
    // Home adds by its own button's way, which also retires its sign.
    Shortcut {
        sequences: ["Alt+N", "Ctrl+N"]
        context: Qt.ApplicationShortcut
        enabled: AppShell.phase === "running" && AppRouter.location !== "/home"
        onActivated: AppRouter.go("/create")
    }
    WindowButtonsState { id: windowCommands }
    Shortcut {
        sequence: "Ctrl+W"
        context: Qt.ApplicationShortcut
        onActivated: windowCommands.close()
    }
    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: AppShell.exitNow()
    }
    // The tray menu's "Check for updates..." and "What's new in Meridale".
    Shortcut {
        sequence: "Alt+U"
        context: Qt.ApplicationShortcut
        enabled: AppShell.phase === "running"
        onActivated: AppShell.checkForUpdates()
    }
    Shortcut {
        sequence: "Alt+W"
        context: Qt.ApplicationShortcut
        enabled: AppShell.phase === "running"
        onActivated: AppShell.showWhatsNew()
    }
}
