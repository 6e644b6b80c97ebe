import QtQuick
import Meridale

// The e-mail and password form of the login view for one mode (the view makes a fresh form when
// the mode changes). Registration and link add the confirmation field and the consent row; the
// terms line shows for a registration only.
Column {
    id: form
    property int action: SignInKit.SignIn
    property bool linking: false
    property string submitLabel: ""
    property var onOpenTerms: null
    property var onOpenPrivacy: null
    // Builds the consent row of a registration or link (a Component), or none.
    property Component consentBuilder: null
    // Called with the e-mail as typed; without it the link does nothing.
    property var forgotPasswordAction: null
    property bool busy: false
    readonly property alias flow: flow
    readonly property alias emailField: email
    readonly property alias passwordField: password
    readonly property alias confirmField: confirm
    // A re-authentication is a sign-in: one password, and the forgot-password link.
    readonly property bool registering: action === SignInKit.SignUp || action === SignInKit.Link
    // The flow's states for the page.
    signal stateReported(int state, string errorText)

    function validate() {
        const results = [email.validate(), password.validate(), registering ? confirm.validate() : true]
        return results.every(ok => ok)
    }
    // With a text from a field's submit, that text is the password.
    function submit(text) {
        if (form.busy || flow.loading) return
        email.input.focus = false
        password.input.focus = false
        confirm.input.focus = false
        if (!validate()) return
        flow.submit(email.text, text !== undefined ? text : password.text)
    }

    spacing: 0

    TazelEmailFormState {
        id: flow
        action: form.action
        linking: form.linking
        onStateReported: (state, errorText) => form.stateReported(state, errorText)
    }

    TazelEmailInput {
        id: email
        objectName: "emailField"
        width: form.width
        takesInput: !form.busy
        onSubmitted: { form.validate(); password.focusInput() }
    }
    Item { width: 1; height: 16 }
    TazelPasswordInput {
        id: password
        objectName: "passwordField"
        width: form.width
        label: SignInKit.texts.passwordInputLabel || ""
        readOnly: form.busy
        onSubmitted: text => form.submit(text)
    }
    Item { width: 1; height: 8; visible: !form.registering }
    Item {
        width: form.width
        height: forgot.implicitHeight
        visible: !form.registering
        TazelForgotPasswordButton {
            id: forgot
            objectName: "forgotPasswordLink"
            anchors.right: parent.right
            onPressed: () => {
                if (form.busy) return
                if (form.forgotPasswordAction) form.forgotPasswordAction(email.text)
            }
        }
    }
    Item { width: 1; height: 16; visible: form.registering }
    TazelPasswordInput {
        id: confirm
        objectName: "confirmField"
        width: form.width
        visible: form.registering
        label: SignInKit.texts.confirmPasswordInputLabel || ""
        autofillHints: ["newPassword"]
        validator: value => SignInKit.confirmPasswordError(value, password.text)
        readOnly: form.busy
        onSubmitted: text => form.submit(text)
    }
    Item { width: 1; height: 8; visible: form.registering }
    Item { width: 1; height: 8; visible: errorLine.visible }
    TazelErrorText {
        id: errorLine
        objectName: "errorLine"
        width: form.width
        visible: flow.flowState === SignInKit.Failed
        text: flow.errorText
        offersDetails: flow.errorOffersDetails
        details: flow.errorDetails
    }
    Item { width: 1; height: 8; visible: errorLine.visible }
    Loader {
        width: form.width
        active: form.registering && form.consentBuilder !== null
        sourceComponent: form.consentBuilder
    }
    Item { width: 1; height: 8 }
    PrimaryButton {
        id: submitButton
        objectName: "submitButton"
        width: form.width
        fillWidth: true
        text: SignInKit.submitLabel(form.action, form.submitLabel)
        hapticFeedback: true
        loading: flow.loading || form.busy
        action: () => form.submit()
    }
    Text {
        id: consentLine
        objectName: "consentLine"
        visible: form.action === SignInKit.SignUp && !form.linking
        leftPadding: 8
        topPadding: 8
        width: form.width
        wrapMode: Text.Wrap
        textFormat: Text.StyledText
        color: Theme.colors.onSurface
        linkColor: Theme.colors.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 12
        text: {
            const escape = s => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
            return SignInKit.consentSpans().map(run => run.kind === "plain" ? escape(run.text)
                : "<a href=\"" + run.kind + "\"><b><u>" + escape(run.text) + "</u></b></a>").join("")
        }
        onLinkActivated: link => {
            const open = link === "terms" ? form.onOpenTerms : form.onOpenPrivacy
            if (open) open()
        }
        HoverHandler { cursorShape: consentLine.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor }
    }
}
