import QtQuick
import Meridale

// The name field of the set-up page. Its check (a name is required, with `requiredMessage`)
// only takes effect inside a form that validates.
SignInTextField {
    id: field
    property string requiredMessage: ""
    autofillHints: ["name", "username", "nickname", "newUsername"]
    validator: value => value === "" ? field.requiredMessage : ""
}
