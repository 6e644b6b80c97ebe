import QtQuick
import Meridale

// "/accessibility": offers the taskbar mode (a small window beside the tray icon), then home.
CustomScaffold {
    id: page
    property bool onboarding: false
    property var routeState
    readonly property var texts: OnboardingContext.texts
    readonly property color onSurface: page.colors.onSurface
    readonly property alias pageState: pageState
    readonly property var easeOutQuart: [0.25, 1, 0.5, 1, 1, 1]

    backgroundColor: "transparent"
    constrainBodyWidth: false
    titleColor: page.colors.surface

    SystemTrayStepState {
        id: pageState
        onNavigate: (route) => AppRouter.go(route)
    }

    Column {
        id: column
        width: Math.min(parent.width, 500)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter

        Item { width: 1; height: 32 }
        Item {
            width: parent.width
            height: Math.max(0, column.height - 32 - texts.height - buttons.height)
            SystemTrayIllustration {
                id: illustration
                width: parent.width
                height: parent.height
                opacity: 0
                transform: Translate { id: slide; x: -1000 }
                SequentialAnimation {
                    running: true
                    NumberAnimation { target: illustration; property: "opacity"; from: 0; to: 0; duration: 300 }
                    ParallelAnimation {
                        NumberAnimation { target: illustration; property: "opacity"; to: 1; duration: 500; easing.type: Easing.BezierSpline; easing.bezierCurve: page.easeOutQuart }
                        NumberAnimation { target: slide; property: "x"; to: 0; duration: 500; easing.type: Easing.BezierSpline; easing.bezierCurve: page.easeOutQuart }
                    }
                }
            }
        }
        Column {
            id: texts
            width: parent.width
            Item { width: 1; height: 24 }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                objectName: "trayHeading"
                text: (page.texts.onboardingQuickAccess || "").toUpperCase()
                color: page.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.letterSpacing: Localization.joinedScript ? 0 : 2
                font.weight: Font.ExtraLight
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: page.texts.onboardingTaskbarMode || ""
                color: page.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 24
                font.weight: Font.Light
            }
            Item { width: 1; height: 8 }
            Text {
                objectName: "trayMessage"
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width * 0.8
                text: page.texts, pageState.message
                color: page.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 32 }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width - 32
                text: page.texts.onboardingSystemTraySettings || ""
                color: Qt.rgba(page.onSurface.r, page.onSurface.g, page.onSurface.b, 0.7)
                font.family: Theme.fontFamily
                font.pixelSize: 12
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 4 }
        }
        Column {
            id: buttons
            width: parent.width
            PrimaryButton {
                objectName: "trayPrimary"
                anchors { left: parent.left; right: parent.right; margins: 32 }
                fillWidth: true
                hapticFeedback: true
                text: pageState.hasAnswered ? (page.texts.onboardingNextAction || "")
                                            : (page.texts.onboardingMoveToTaskbar || "")
                action: () => {
                    if (pageState.busy)
                        return
                    if (pageState.hasAnswered)
                        pageState.next()
                    else
                        pageState.setTrayMode(true, page)
                }
            }
            Item { width: 1; height: 12 }
            GhostButton {
                objectName: "trayGhost"
                anchors { left: parent.left; right: parent.right; margins: 32 }
                fillWidth: true
                hapticFeedback: true
                text: !pageState.hasAnswered ? (page.texts.onboardingSkipAction || "")
                      : pageState.inTrayMode ? (page.texts.onboardingMoveBackTaskbar || "")
                                             : (page.texts.onboardingMoveToTaskbar || "")
                action: () => {
                    if (pageState.busy)
                        return
                    if (!pageState.hasAnswered)
                        pageState.next()
                    else
                        pageState.setTrayMode(!pageState.inTrayMode, page)
                }
            }
            Item { width: 1; height: 32 }
        }
    }

    Component.onCompleted: {
        if (pageState.start())
            Qt.callLater(function() { pageState.switchSky(page, true) })
    }
    Component.onDestruction: pageState.dispose()
}
