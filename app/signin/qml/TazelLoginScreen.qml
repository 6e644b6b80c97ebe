import QtQuick
import Meridale

// The login view in a column at most 500 wide with 24 on each side, framed for wide windows
// (breakpoint 800); the terms and privacy links open the web site's pages.
ResponsivePage {
    id: screen
    property int action: SignInKit.SignIn
    property var providers: ["password"].concat(SignInKit.oauthProviders)
    property bool showActionSwitch: true
    property Component consentBuilder: null
    property var forgotPasswordAction: null
    property bool busy: false
    property bool linking: false
    readonly property alias loginView: view
    signal stateReported(string providerId, int state, string errorText)

    breakpoint: 800

    Item {
        implicitHeight: view.implicitHeight + 48
        TazelLoginView {
            id: view
            objectName: "loginView"
            width: Math.min(500, parent.width) - 48
            x: (parent.width - width) / 2
            y: 24
            showTitle: true
            action: screen.action
            providers: screen.providers
            showActionSwitch: screen.showActionSwitch
            consentBuilder: screen.consentBuilder
            forgotPasswordAction: screen.forgotPasswordAction
            busy: screen.busy
            linking: screen.linking
            onOpenTerms: () => SignInKit.openTerms()
            onOpenPrivacy: () => SignInKit.openPrivacy()
            onStateReported: (id, state, errorText) => screen.stateReported(id, state, errorText)
        }
    }
}
