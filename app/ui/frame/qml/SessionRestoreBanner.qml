import QtQuick
import Meridale

// A raised card over every page while the signed-in session could not be restored: dismiss it,
// or sign in again. Empty and zero-sized otherwise. It lies over the page's top, so the keyboard
// goes to it when it shows and stays in it: Tab goes round its two buttons, not to the controls
// it covers, and Escape dismisses it. A sheet opened over it holds the keyboard while it is open,
// and on the sign-in page (its Sign in pressed) the keyboard is the form's.
FocusScope {
    id: banner
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property bool shown: FrameContext.sessionRestoreFailed

    // On the sign-in page its Sign in has been pressed: the keyboard is the page's form's.
    readonly property bool holdsKeyboard: shown && AppRouter.location !== "/sign-in"

    visible: shown
    onHoldsKeyboardChanged: if (holdsKeyboard) Qt.callLater(banner.takeFocus)
    Component.onCompleted: if (holdsKeyboard) Qt.callLater(banner.takeFocus)
    function takeFocus() {
        if (banner.holdsKeyboard) dismiss.well.forceActiveFocus(Qt.OtherFocusReason)
    }
    Accessible.role: Accessible.AlertMessage
    Accessible.name: FrameContext.texts.servicesUiSessionRestoreTitle || ""
    Keys.onEscapePressed: FrameContext.dismissSessionRestoreNotice()
    FocusTrap { active: banner.holdsKeyboard }
    implicitHeight: shown ? column.implicitHeight + 32 : 0
    height: implicitHeight

    ElevatedCard {
        x: -shadowMargin
        y: -shadowMargin
        width: parent.width + 2 * shadowMargin
        height: parent.height + 2 * shadowMargin
        visible: banner.shown
        color: banner.colors.surfaceContainer
        borderColor: Qt.rgba(banner.colors.surfaceContainerHigh.r, banner.colors.surfaceContainerHigh.g,
                             banner.colors.surfaceContainerHigh.b, 0.8)
    }
    Column {
        id: column
        visible: banner.shown
        x: 16
        y: 16
        width: parent.width - 32
        Row {
            width: parent.width
            spacing: 8
            TazelIcon {
                id: cloud
                name: "cloud_off_rounded"
                size: 24
                color: banner.colors.onSurfaceVariant
            }
            Text {
                objectName: "bannerTitle"
                width: parent.width - cloud.width - 8
                anchors.verticalCenter: cloud.verticalCenter
                text: FrameContext.texts.servicesUiSessionRestoreTitle || ""
                color: banner.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        Item { width: 1; height: 8 }
        Text {
            objectName: "bannerMessage"
            width: parent.width
            text: FrameContext.texts.servicesUiSessionRestoreMessage || ""
            color: banner.colors.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 14
            lineHeight: 1.35
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 16 }
        Row {
            anchors.right: parent.right
            spacing: 8
            SecondaryButton {
                id: dismiss
                objectName: "dismissButton"
                themeMode: banner.themeMode
                text: FrameContext.texts.servicesUiDismiss || ""
                hapticFeedback: true
                action: () => FrameContext.dismissSessionRestoreNotice()
            }
            PrimaryButton {
                id: signIn
                objectName: "signInButton"
                themeMode: banner.themeMode
                text: FrameContext.texts.shellSessionRestoreSignInAction || ""
                hapticFeedback: true
                action: () => AppRouter.pushNamed("/sign-in")
            }
        }
    }
}
