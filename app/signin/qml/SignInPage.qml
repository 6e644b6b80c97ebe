import QtQuick
import Meridale

// The page at "/sign-in": the sign-in screen for signing in, registering or linking. The
// forgot-password link opens "/forgot-password" with this page's title put back on return.
CustomScaffold {
    id: page
    property bool linking: false
    property bool signUp: false
    property bool busy: false
    readonly property alias screen: screen
    // Every state of the flows, for the onboarding steps that follow a sign-in.
    signal stateReported(string providerId, int state, string errorText)

    systemTitle: SignInKit.texts.signInSystemTitle || ""
    constrainBodyWidth: false

    TazelSignInScreen {
        id: screen
        objectName: "signInScreen"
        anchors.fill: parent
        linking: page.linking
        signUp: page.signUp
        busy: page.busy
        showActionSwitch: !page.linking
        forgotPasswordAction: email => AppRouter.pushTitle("/forgot-password", email,
                                                           SignInKit.texts.signInSystemTitle || "")
        onStateReported: (id, state, errorText) => page.stateReported(id, state, errorText)
    }
}
