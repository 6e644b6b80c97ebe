import QtQuick
import Meridale

// The account page's square provider button: the provider's logo on a 48 × 48 tile with
// corner radius 6, a 19 × 19 spinner while the provider's sign-in or link runs or the parent
// says it is loading. Without `onTap` it takes no taps.
Item {
    id: button
    property string providerId: "google.com"
    property bool isLoading: false
    property var onTap: null
    property real size: 48
    readonly property alias buttonState: buttonState
    readonly property bool loading: isLoading || buttonState.loading
    signal stateReported(int state, string errorText)

    implicitWidth: size
    implicitHeight: size

    TazelAuthButtonState {
        id: buttonState
        providerId: button.providerId
        onStateReported: (s, errorText) => button.stateReported(s, errorText)
    }

    TazelWell {
        anchors.fill: parent
        color: "#FFFFFF"
        shape: TazelWellSurface.Rectangle
        radius: 6
        action: button.onTap ? () => button.onTap() : null

        TazelSvg {
            objectName: "logo"
            anchors.centerIn: parent
            width: 24
            height: 24
            visible: !button.loading
            source: SignInKit.providerAsset(button.providerId)
        }
        TazelSpinner {
            objectName: "spinner"
            anchors.centerIn: parent
            width: 19
            height: 19
            visible: button.loading
            color: "#000000"
        }
    }
}
