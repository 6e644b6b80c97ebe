import QtQuick
import Meridale

// The login form's "forgotten password" link, in the sign-in orange.
LinkButton {
    id: link
    property var onPressed: null
    text: SignInKit.texts.forgotPasswordButtonLabel || ""
    foregroundColor: "#FF9544"
    hapticFeedback: true
    padding: ({left: 4, right: 4, top: 0, bottom: 0})
    action: () => { if (link.onPressed) link.onPressed() }
}
