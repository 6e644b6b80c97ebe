import QtQuick
import Meridale

// The sign-in page's body: registration when linking or opened for sign-up, sign-in otherwise.
// The page receives every state of the flows through `stateReported`.
TazelLoginScreen {
    id: screen
    property bool signUp: false
    action: linking || signUp ? SignInKit.SignUp : SignInKit.SignIn
}
