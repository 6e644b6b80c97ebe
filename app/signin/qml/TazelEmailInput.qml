import QtQuick
import Meridale

// The kit's e-mail field: blanks are dropped as they are typed or pasted; the value must be
// present and a valid address.
SignInTextField {
    id: field
    label: SignInKit.texts.emailInputLabel || ""
    autofillHints: ["email"]
    validator: value => SignInKit.emailError(value)
    onEdited: {
        const kept = SignInKit.withoutBlanks(text)
        if (kept !== text) {
            const cursor = input.cursorPosition - (text.length - kept.length)
            text = kept
            input.cursorPosition = Math.max(0, cursor)
        }
    }
}
