import QtQuick
import Meridale

// What a page shows when its load failed: the broken hourglass, a light-hearted title and
// message (drawn once per view), the error when it is text, and back and retry when given.
Item {
    id: screen
    property var error: undefined
    property var retryAction: null
    property var backAction: null
    property bool wrapInScaffold: false
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property alias variant: variant
    readonly property bool showsErrorBox: typeof error === "string"
    readonly property color faded: Qt.rgba(colors.onSurface.r, colors.onSurface.g, colors.onSurface.b, 0.7)

    ErrorScreenState { id: variant }

    Item {
        id: content
        anchors.fill: parent

        Column {
            id: column
            objectName: "errorColumn"
            x: 32
            width: parent.width - 64
            anchors.verticalCenter: parent.verticalCenter

            TintedImage {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 84
                height: 84
                source: ":/meridale/frame/broken_hourglass.png"
                color: screen.colors.error
            }
            Text {
                objectName: "errorTitle"
                width: parent.width
                text: variant.title
                color: screen.colors.error
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 12 }
            Text {
                objectName: "errorMessage"
                width: parent.width
                text: variant.message
                color: screen.faded
                font.family: Theme.fontFamily
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 12; visible: screen.showsErrorBox }
            Rectangle {
                objectName: "errorBox"
                visible: screen.showsErrorBox
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, errorText.implicitWidth + 32)
                height: errorText.height + 24
                radius: 8
                color: Qt.rgba(screen.colors.error.r, screen.colors.error.g, screen.colors.error.b, 0.1)
                Text {
                    id: errorText
                    x: 16
                    y: 12
                    width: parent.width - 32
                    text: screen.showsErrorBox ? screen.error : ""
                    color: screen.faded
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }
            Item { width: 1; height: 12; visible: buttons.visible }
            Row {
                id: buttons
                objectName: "errorButtons"
                visible: screen.backAction !== null || screen.retryAction !== null
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16
                TazelTextButton {
                    objectName: "backButton"
                    readonly property bool goesBack: true
                    visible: screen.backAction !== null
                    themeMode: screen.themeMode
                    text: FrameContext.texts.onboardingGoBackActionTitleCase || ""
                    icon: LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"  // points along the reading direction
                    foregroundColor: screen.colors.onSurface
                    topPadding: 16
                    bottomPadding: 16
                    action: () => screen.backAction()
                }
                TazelTextButton {
                    objectName: "retryButton"
                    visible: screen.retryAction !== null
                    themeMode: screen.themeMode
                    text: FrameContext.texts.shellErrorRetryAction || ""
                    icon: "refresh"
                    topPadding: 16
                    bottomPadding: 16
                    action: () => screen.retryAction()
                }
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: screen.wrapInScaffold
        sourceComponent: Component { CustomScaffold { themeMode: screen.themeMode } }
        onLoaded: item.body = content
    }
}
