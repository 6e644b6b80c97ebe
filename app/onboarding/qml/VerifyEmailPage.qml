import QtQuick
import Meridale

// "/verify-email": the mail goes out on entry, the address is polled every 3 s, a resend waits
// out a 2-minute cooldown; once verified, Next goes on to the tray step.
CustomScaffold {
    id: page
    property var routeState
    readonly property var texts: OnboardingContext.texts
    readonly property alias pageState: pageState

    backgroundColor: "transparent"
    constrainBodyWidth: false
    titleColor: "black"

    VerifyEmailPageState {
        id: pageState
        onNavigate: (route) => AppRouter.go(route)
        onSnack: (message) => snackBar.show(message)
    }
    Connections {
        target: Qt.application
        function onStateChanged() { pageState.setApplicationActive(Qt.application.state === Qt.ApplicationActive) }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, column.height)
        clip: true
        Column {
            id: column
            width: Math.min(parent.width, 500) - 48
            anchors.horizontalCenter: parent.horizontalCenter
            Item { width: 1; height: 120 }
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 120; height: 120
                TazelIcon { anchors.fill: parent; name: "mail_outline"; size: 120; color: "black" }
                Rectangle {
                    objectName: "verifyBadge"
                    anchors { right: parent.right; rightMargin: -10; bottom: parent.bottom; bottomMargin: -4 }
                    width: 28 + 16 + 4; height: width; radius: width / 2
                    color: "black"
                    border.width: 2
                    border.color: pageState.verified ? "#4CAF50" : "#FF9800"
                    // The icon font's hourglass: not every desktop has a colour emoji font.
                    TazelIcon {
                        anchors.centerIn: parent
                        visible: !pageState.verified
                        name: "hourglass_bottom"
                        size: 20
                        color: "#FF9800"
                    }
                    TazelIcon {
                        anchors.centerIn: parent
                        visible: pageState.verified
                        name: "check"
                        size: 20
                        color: "#4CAF50"
                    }
                }
            }
            Item { width: 1; height: 16 }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                objectName: "verifyHeading"
                text: (pageState.verified ? page.texts.onboardingVerifyCompleted
                                          : page.texts.onboardingVerifyAlmostThere || "").toUpperCase()
                color: "black"
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.letterSpacing: Localization.joinedScript ? 0 : 2
                font.weight: Font.Light
            }
            Text {
                objectName: "verifyTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: pageState.verified ? (page.texts.onboardingEmailVerifiedTitle || "")
                                         : (page.texts.onboardingVerifyEmailTitle || "")
                color: "black"
                font.family: Theme.fontFamily
                font.pixelSize: 24
                font.weight: Font.Medium
            }
            Item { width: 1; height: 8 }
            Text {
                anchors { left: parent.left; right: parent.right; margins: 16 }
                text: pageState.verified ? (page.texts.onboardingEmailVerifiedDescription || "")
                                         : OnboardingContext.verifyEmailSent(pageState.email)
                color: Qt.rgba(0, 0, 0, 0.8)
                font.family: Theme.fontFamily
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 48 }
            Text {
                visible: !pageState.verified
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width * 0.85
                text: page.texts.onboardingVerifyResendHint || ""
                color: "black"
                font.family: Theme.fontFamily
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { visible: !pageState.verified; width: 1; height: 8 }
            TazelLoadingButton {
                objectName: "resendButton"
                visible: !pageState.verified
                width: parent.width
                text: page.texts.onboardingResendEmail || ""
                opacity: pageState.cooldownRunning ? 0.5 : 1
                loading: pageState.resending
                action: pageState.cooldownRunning ? null : () => pageState.resend()
            }
            TazelLoadingButton {
                objectName: "nextButton"
                visible: pageState.verified
                width: parent.width
                text: (page.texts.onboardingNextAction || "") + "  →"
                action: () => AppRouter.go("/accessibility")
            }
            Column {
                width: parent.width
                visible: pageState.cooldownRunning
                Item { width: 1; height: 8 }
                Text {
                    objectName: "cooldownText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: OnboardingContext.resendAvailableIn(pageState.remainingText)
                    color: "black"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
                Item { width: 1; height: 8 }
            }
            Item { width: 1; height: 8 }
            TazelLoadingButton {
                objectName: "signOutButton"
                visible: !pageState.verified
                width: parent.width
                text: page.texts.onboardingSignOut || ""
                // Black like the rest of the page: it stands on the pale sun in either theme.
                foregroundColor: "black"
                backgroundColor: Qt.rgba(0, 0, 0, 0.1)
                loading: pageState.signingOut
                action: () => pageState.signOut()
            }
            Item { width: 1; height: 8 }
        }
    }

    OnboardingSnackBar { id: snackBar; duration: 3000 }

    Component.onCompleted: pageState.start()
    Component.onDestruction: pageState.dispose()
}
