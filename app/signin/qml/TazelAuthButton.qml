import QtQuick
import Meridale

// One OAuth provider's button: its logo at 24 × 24 on white, a spinner while its sign-in runs.
// While the page is busy it takes no input.
Item {
    id: button
    property string providerId: ""
    property int action: SignInKit.SignIn
    property bool busy: false
    readonly property alias buttonState: buttonState
    signal stateReported(int state, string errorText)

    implicitWidth: 24 + 24
    implicitHeight: 24 + 24
    enabled: !busy

    TazelAuthButtonState {
        id: buttonState
        providerId: button.providerId
        action: button.action
        busy: button.busy
        onStateReported: (s, errorText) => button.stateReported(s, errorText)
    }

    TazelWell {
        id: well
        anchors.fill: parent
        color: "#FFFFFF"
        shape: TazelWellSurface.Rectangle
        radius: 16
        Accessible.name: SignInKit.providerName(button.providerId)
        action: buttonState.loading ? null : () => buttonState.press()

        TazelSvg {
            anchors.centerIn: parent
            width: 24
            height: 24
            visible: !buttonState.loading
            source: SignInKit.providerAsset(button.providerId)
        }
        TazelSpinner {
            anchors.centerIn: parent
            width: 24
            height: 24
            visible: buttonState.loading
            color: "#000000"
        }
    }
}
