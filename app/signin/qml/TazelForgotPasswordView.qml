import QtQuick
import Meridale

// Asks for an address and has the service send its password-reset mail there. Once sent, only
// the title, the sent text and the back link remain.
Column {
    id: view
    readonly property alias request: request
    readonly property alias emailField: email

    spacing: 0

    TazelForgotPasswordState { id: request }

    Text {
        objectName: "title"
        width: view.width
        wrapMode: Text.Wrap
        text: SignInKit.texts.forgotPasswordViewTitle || ""
        color: Theme.colors.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 22
    }
    Item { width: 1; height: 16; visible: !request.sent }
    Text {
        objectName: "hint"
        width: view.width
        visible: !request.sent
        wrapMode: Text.Wrap
        text: SignInKit.texts.forgotPasswordHintText || ""
        color: Theme.colors.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    Item { width: 1; height: 16 }
    Text {
        objectName: "sentText"
        width: view.width
        visible: request.sent
        wrapMode: Text.Wrap
        text: SignInKit.texts.passwordResetEmailSentText || ""
        color: Theme.colors.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    TazelEmailInput {
        id: email
        objectName: "emailField"
        width: view.width
        visible: !request.sent
        // From the keyboard the address goes as typed, without the checks.
        onSubmitted: text => request.submit(text)
    }
    Item { width: 1; height: 16 }
    Item { width: 1; height: 16; visible: errorLine.visible }
    TazelErrorText {
        id: errorLine
        objectName: "errorLine"
        width: view.width
        visible: request.errorText !== ""
        text: request.errorText
        offersDetails: request.errorOffersDetails
        details: request.errorDetails
    }
    Item { width: 1; height: 16; visible: errorLine.visible }
    PrimaryButton {
        objectName: "resetButton"
        width: view.width
        fillWidth: true
        visible: !request.sent
        text: SignInKit.texts.resetPasswordButtonLabel || ""
        hapticFeedback: true
        loading: request.isLoading
        action: () => { if (email.validate()) request.submit(email.text) }
    }
    Item { width: 1; height: 8 }
    Item {
        width: view.width
        height: back.implicitHeight
        // The page's back control, for Escape and Alt+Left too.
        LinkButton {
            id: back
            objectName: "goBack"
            readonly property bool goesBack: true
            anchors.horizontalCenter: parent.horizontalCenter
            text: SignInKit.texts.goBackButtonLabel || ""
            hapticFeedback: true
            action: () => AppRouter.pop()
        }
    }
}
