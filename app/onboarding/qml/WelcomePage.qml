import QtQuick
import Meridale

// "/welcome": the day band, the product's name and tagline over the noon sky, and the ways on:
// set up without an account, sign in, or change the language.
CustomScaffold {
    id: page
    readonly property var texts: OnboardingContext.texts
    readonly property color onSurface: page.colors.onSurface
    // Shown time since the page was first shown; the band's sun goes round once every 8 s.
    property alias elapsedMs: sunSteps.elapsed
    readonly property alias dayFraction: sunSteps.fraction
    readonly property var easeOutBack: [0.175, 0.885, 0.32, 1.275, 1, 1]
    property var routeState
    // The first-run sky behind the page: what is drawn over it takes the ink it calls for.
    readonly property SkyShellBackgroundState shell: SkyShellBackgrounds.maybeOf(page)
    function inkBehind(item) {
        if (!shell) return page.colors
        // Read for the binding: the sun's place, the hour and the window's size decide it.
        const settled = [shell.sunRect, shell.hour, shell.windowSize]
        return SkyInk.overColor(shell.colorBehind(item.mapToItem(null, 0, 0, item.width, item.height)))
    }

    backgroundColor: "transparent"
    constrainBodyWidth: false
    systemTitle: texts.onboardingWelcomeLabel || ""

    function plain(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
    function signIn() {
        if (!page.visible && !page.parent)
            return
        AppRouter.pushTitleNamed("/sign-in", () => page.texts.onboardingWelcomeLabel || "")
    }

    // The sun crosses the band in 8 s, four to six pixels a step at 15 steps a second: still a
    // glide to the eye, for half the frames of 30 steps and a quarter of the display's (each
    // frame costs what a frame of any window costs: the sky, the text and the X server are
    // touched again however little moves). Only while the window is on screen: a hidden or
    // minimised window costs nothing, and the sun goes on from where it was.
    DayCycleClock {
        id: sunSteps
        interval: 66
        running: WindowPresence.shown
    }

    component Entrance: Item {
        id: entrance
        property int delay: 0
        default property alias content: holder.data
        implicitHeight: holder.childrenRect.height
        Item {
            id: holder
            width: parent.width
            height: parent.height
            opacity: 0
            y: 100
        }
        SequentialAnimation {
            running: true
            // A timed hold rather than a pause, so that it runs on whatever drives the animations.
            NumberAnimation { target: holder; property: "opacity"; from: 0; to: 0; duration: entrance.delay }
            ParallelAnimation {
                NumberAnimation { target: holder; property: "opacity"; to: 1; duration: 600; easing.type: Easing.BezierSpline; easing.bezierCurve: page.easeOutBack }
                NumberAnimation { target: holder; property: "y"; to: 0; duration: 600; easing.type: Easing.BezierSpline; easing.bezierCurve: page.easeOutBack }
            }
        }
    }

    Item {
        anchors.fill: parent

        Column {
            id: top
            width: parent.width
            Item { width: 1; height: 32 }
            Entrance {
                width: parent.width
                height: 120
                delay: 600
                SunlightSlider {
                    objectName: "welcomeBand"
                    decorative: true
                    x: -100
                    width: parent.width + 200
                    height: 170
                    forcedHeight: 170
                    sunSize: 16
                    lineThickness: 8
                    showHorizonLine: false
                    extendOutsideEdges: true
                    interactive: false
                    shownFraction: sunSteps.fraction
                }
            }
            Entrance {
                width: parent.width
                delay: 700
                Column {
                    width: parent.width
                    Item { width: 1; height: 6 }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        objectName: "welcomeHeading"
                        text: (page.texts.onboardingWelcomeTo || "").toUpperCase()
                        color: Qt.rgba(page.onSurface.r, page.onSurface.g, page.onSurface.b, 0.8)
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        font.letterSpacing: Localization.joinedScript ? 0 : 3
                        font.weight: Font.Medium
                    }
                    Item { width: 1; height: 8 }
                    Text {
                        objectName: "wordmark"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Meridale"
                        color: page.onSurface
                        font.family: "Yellix"
                        font.pixelSize: 68
                        font.weight: Font.Bold
                        lineHeight: 0.75
                        horizontalAlignment: Text.AlignLeft
                    }
                }
            }
            Item { width: 1; height: 24 }
            Entrance {
                width: parent.width
                delay: 850
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width * 0.8
                    text: page.texts.onboardingWelcomeTagline || ""
                    color: page.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 20
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }
        }

        Entrance {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 20; bottomMargin: 16 }
            delay: 1000
            Column {
                width: parent.width
                spacing: 0
                PrimaryButton {
                    objectName: "getStartedButton"
                    width: parent.width
                    fillWidth: true
                    text: page.texts.onboardingGetStarted || ""
                    foregroundColor: "white"
                    gradientColors: ["#424242", "#000000"]
                    padding: ({left: 24, right: 24, top: 16, bottom: 16})
                    hapticFeedback: true
                    action: () => AppRouter.pushTitleNamed("/setup", () => page.texts.onboardingWelcomeLabel || "")
                }
                Item {
                    width: parent.width
                    height: signInLink.implicitHeight + 24
                    Text {
                        id: signInLink
                        objectName: "signInLink"
                        anchors.centerIn: parent
                        text: page.plain(page.texts.onboardingAlreadyHaveAccount || "") + " <b>"
                              + page.plain(page.texts.onboardingSignIn || "") + "</b>"
                        textFormat: Text.StyledText
                        color: page.inkBehind(signInLink).onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: page.signIn()
                    }
                    KeyTarget {
                        objectName: "signInLinkKey"
                        anchors.fill: signInLink
                        anchors.margins: -4
                        role: Accessible.Link
                        name: (page.texts.onboardingAlreadyHaveAccount || "") + " "
                              + (page.texts.onboardingSignIn || "")
                        action: () => page.signIn()
                    }
                }
            }
        }

        TazelIconButton {
            objectName: "languageButton"
            anchors { left: parent.left; top: parent.top; leftMargin: 8 }
            icon: "language"
            tooltip: Localization.names.language || ""
            foregroundColor: Qt.rgba(page.onSurface.r, page.onSurface.g, page.onSurface.b, 0.6)
            action: () => Sheets.showStupidBottomSheet(page, languageSheet,
                {snapPoints: [0.7, 1.0], originateAboveBottomViewInset: true}, {})
        }
    }

    Component { id: languageSheet; LanguageSelectionSheet {} }
    Component.onCompleted: {
        OnboardingContext.logScreenView("WelcomePage", "Welcome")
        OnboardingContext.logEvent("onboarding_started")
    }
}
