import QtQuick
import QtQuick.Controls
import Meridale

// "/internet-required": a connecting splash for 5 s, then the offline notice with "Try again";
// on to "/welcome" once the server configuration is there, exactly once.
CustomScaffold {
    id: page
    readonly property var texts: OnboardingContext.texts
    readonly property color onSurface: page.colors.onSurface
    readonly property alias pageState: pageState
    property var routeState

    backgroundColor: "transparent"
    constrainBodyWidth: false

    InternetRequiredState {
        id: pageState
        onNavigate: (route) => AppRouter.go(route)
    }

    Timer {
        id: splashTimer
        interval: 5000
        onTriggered: pageState.splashElapsed()
    }

    Item {
        id: body
        anchors { fill: parent; leftMargin: 20; rightMargin: 20 }

        Column {
            id: splash
            objectName: "connectingSplash"
            anchors.fill: parent
            opacity: pageState.showOfflineNotice ? 0 : 1
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 400 } }
            readonly property real free: Math.max(0, height - content.height)
            Item { width: 1; height: splash.free / 4 }
            Column {
                id: content
                width: parent.width
                Text {
                    text: "Meridale"
                    color: page.onSurface
                    font.family: "Yellix"
                    font.pixelSize: 48
                    font.weight: Font.Bold
                    lineHeight: 0.8
                    horizontalAlignment: Text.AlignHCenter
                }
                Item { width: 1; height: 32 }
                Text {
                    width: parent.width
                    text: page.texts.onboardingInternetConnecting || ""
                    color: Qt.rgba(page.onSurface.r, page.onSurface.g, page.onSurface.b, 0.8)
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    wrapMode: Text.Wrap
                }
                Item { width: 1; height: 16 }
                TazelSpinner {
                    width: 20
                    height: 20
                    strokeWidth: 2.5
                    color: Qt.rgba(page.onSurface.r, page.onSurface.g, page.onSurface.b, 0.8)
                }
            }
        }

        Item {
            id: notice
            objectName: "offlineNotice"
            anchors.fill: parent
            opacity: pageState.showOfflineNotice ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 400 } }
            readonly property real free: Math.max(0, height - noticeText.height - retry.height - 16)

            Column {
                id: noticeText
                y: notice.free / 4
                width: parent.width
                TazelIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "wifi_off"
                    size: 64
                    color: page.onSurface
                }
                Item { width: 1; height: 20 }
                Text {
                    width: parent.width
                    text: page.texts.onboardingInternetNeeded || ""
                    color: page.onSurface
                    font.family: "Yellix"
                    font.pixelSize: 34
                    font.weight: Font.Bold
                    lineHeight: 1.1
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Item { width: 1; height: 16 }
                Text {
                    width: parent.width
                    text: page.texts.onboardingInternetDescription || ""
                    color: page.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }
            PrimaryButton {
                id: retry
                objectName: "tryAgainButton"
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 16 }
                fillWidth: true
                text: page.texts.onboardingTryAgain || ""
                foregroundColor: "white"
                gradientColors: ["#424242", "#000000"]
                padding: ({left: 24, right: 24, top: 16, bottom: 16})
                hapticFeedback: true
                loading: pageState.isRetrying
                action: () => pageState.retry()
            }
        }
    }

    Component.onCompleted: {
        if (pageState.start())
            Qt.callLater(function() { pageState.proceed() })
        else
            splashTimer.start()
    }
    Component.onDestruction: pageState.dispose()
}
