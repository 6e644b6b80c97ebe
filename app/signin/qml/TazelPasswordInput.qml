import QtQuick
import Meridale

// A password field: the text hidden until the eye at its end is tapped. Without a validator of
// its own it requires a value.
SignInTextField {
    id: field
    property bool hidden: true
    obscured: hidden
    autofillHints: ["password"]
    validator: value => SignInKit.passwordError(value)
    trailing: TazelIconButton {
        objectName: "togglePassword"
        icon: field.hidden ? "visibility" : "visibility_off"
        tooltip: field.hidden ? (SignInKit.texts.showPassword || "") : (SignInKit.texts.hidePassword || "")
        foregroundColor: Theme.colors.onSurface
        action: () => { field.hidden = !field.hidden }
    }
}
