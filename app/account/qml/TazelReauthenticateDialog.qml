import QtQuick
import QtQuick.Controls
import Meridale

// "Verify that it's you": the sign-in methods linked to the account, signing the same user in
// again (another account is refused inside the form and never becomes the current user).
// Answers AccountContext's question: true once signed in, false when closed otherwise. The
// e-mail form shows its own failures; those of the Google button show under the buttons.
Popup {
    id: dialog
    property string submitLabel: AccountContext.texts.settingsAccountDeleteTitle || ""
    property var configuredProviders: ["password"].concat(SignInKit.oauthProviders)
    // Called with the e-mail as typed when the forgot-password link is pressed.
    property var forgotPasswordAction: null
    property bool succeeded: false
    // The failure of the last browser sign-in ("" when none).
    property string providerError: ""
    readonly property var linkedIds: (AccountContext.user.linked || []).map(p => p.id)

    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(400, Overlay.overlay ? Overlay.overlay.width - 32 : 400)
    padding: 24
    background: Rectangle { radius: 16; color: Theme.colors.surfaceContainerHigh }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 100; easing.type: Easing.OutCubic } }

    onOpened: {
        succeeded = false
        providerError = ""
    }
    onClosed: AccountContext.answerReauthentication(succeeded)

    Column {
        width: parent.width
        Text {
            objectName: "title"
            width: parent.width
            text: AccountContext.texts.authUiVerifyItsYouTitle || ""
            color: Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 22
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 16 }
        TazelLoginView {
            objectName: "loginView"
            width: parent.width
            action: SignInKit.Reauthenticate
            showTitle: false
            showActionSwitch: false
            submitLabel: dialog.submitLabel
            forgotPasswordAction: email => {
                const forgot = dialog.forgotPasswordAction
                dialog.close()
                if (forgot) forgot(email)
            }
            // The linked methods, in the user's order, that are configured here.
            providers: dialog.linkedIds.filter(id => dialog.configuredProviders.indexOf(id) >= 0)
            onStateReported: (providerId, state, errorText) => {
                if (state === SignInKit.SignedIn) {
                    dialog.providerError = ""
                    dialog.succeeded = true
                    dialog.close()
                    return
                }
                if (providerId === "password") return
                // A browser sign-in reports only how it ended: refused, failed or cancelled.
                if (state === SignInKit.Failed) {
                    dialog.providerError = errorText || SignInKit.texts.unknownError || ""
                } else if (state === SignInKit.Idle) {
                    dialog.providerError = SignInKit.texts.googleSignInCancelled || ""
                }
            }
        }
        Item { width: 1; height: 8; visible: providerErrorLine.visible }
        TazelErrorText {
            id: providerErrorLine
            objectName: "providerError"
            width: parent.width
            visible: dialog.providerError !== ""
            text: dialog.providerError
        }
        Item { width: 1; height: 8; visible: providerErrorLine.visible }
        TazelTextButton {
            objectName: "cancelButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: AccountContext.texts.homeCancelAction || ""
            foregroundColor: Theme.colors.primaryInk
            action: function() { dialog.close() }
        }
    }
}
