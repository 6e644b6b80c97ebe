import QtQuick
import Meridale

// The sky behind every first-run page: a fixed hour per route over Beirut's default day, and a
// glowing sun that glides and changes colour from one page's look to the next. As the shell's
// view it sits beneath the page stack and follows the router; elsewhere (the gallery) give it
// the route and put the page inside.
Item {
    id: background
    // Follow the router's current location in the onboarding shell.
    property bool followRouter: true
    property string routePath
    property string routeUri
    property var routeExtra
    // Off: the sun starts in its route's place (the gallery's still pictures).
    property bool animated: true
    readonly property SkyShellBackgroundState shellState: logic
    default property alias child: pageLayer.data

    anchors.fill: parent

    function syncRoute() {
        if (!followRouter)
            return
        const shells = AppRouter.shells
        for (let i = 0; i < shells.length; ++i) {
            if (shells[i].view !== "SkyShellBackground")
                continue
            const pages = AppRouter.pages(i)
            if (pages.length === 0)
                return
            const top = pages[pages.length - 1].state
            // One router state: the three change together, then the state hears of it once.
            syncing = true
            routeUri = top.location
            routeExtra = top.extra
            routePath = top.fullPath
            syncing = false
            pushRoute()
            return
        }
    }
    property bool syncing: false
    function pushRoute() {
        if (!syncing)
            logic.setRouterState(routePath, routeUri, routeExtra)
    }
    onRoutePathChanged: pushRoute()
    onRouteUriChanged: pushRoute()
    onRouteExtraChanged: pushRoute()

    SkyShellBackgroundState {
        id: logic
        windowSize: Qt.size(background.width, background.height)
        onColorRunRequested: colorRun.restart()
    }

    Connections {
        target: AppRouter
        enabled: background.followRouter
        function onChanged() { background.syncRoute() }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground
    }

    Sky {
        objectName: "onboardingSky"
        anchors.fill: parent
        hour: logic.hour
        timeZone: "Asia/Beirut"
        transition: Sky.Animated
        transitionDuration: 1200
        transitionCurve: "easeOutQuart"
        retargetThreshold: 2
    }

    Item {
        id: sunLayer
        anchors.fill: parent

        property rect target: logic.sunRect
        // The first placement jumps; every later change glides.
        property bool gliding: false
        Behavior on target {
            enabled: sunLayer.gliding
            PropertyAnimation {
                id: glide
                duration: logic.moveDuration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: logic.moveCurve
                onFinished: logic.glideFinished()
            }
        }

        SunPainter {
            objectName: "onboardingSun"
            visible: logic.hasSun
            x: sunLayer.target.x
            y: sunLayer.target.y
            width: sunLayer.target.width
            height: sunLayer.target.height
            color: logic.sunColor
        }
    }

    NumberAnimation {
        id: colorRun
        target: logic
        property: "colorValue"
        from: 0
        to: 1
        duration: 1000
    }

    Timer {
        id: firstGlide
        interval: 500
        onTriggered: logic.firstGlideDue()
    }

    Item {
        id: pageLayer
        anchors.fill: parent
    }

    Component.onCompleted: {
        syncRoute()
        pushRoute()
        logic.setUp()
        if (!animated) {
            logic.afterFirstFrame()
            logic.firstGlideDue()
            sunLayer.gliding = true
            return
        }
        firstGlide.start()
        Qt.callLater(function() {
            logic.afterFirstFrame()
            sunLayer.gliding = true
        })
    }
    Component.onDestruction: logic.dispose()
}
