import QtQuick
import Meridale

// The body of the sign-in screen and of the re-authentication dialog: heading, the e-mail form
// for the current mode, the mode switch, and the OAuth buttons under an "OR" divider.
Column {
    id: view
    property int action: SignInKit.SignIn
    property bool showTitle: true
    property bool showActionSwitch: true
    property Component consentBuilder: null
    // Configured providers, in order: "password", "phone", OAuth ids.
    property var providers: ["password"].concat(SignInKit.oauthProviders)
    property string submitLabel: ""
    property var onOpenTerms: null
    property var onOpenPrivacy: null
    property var forgotPasswordAction: null
    property bool busy: false
    property bool linking: false
    // The mode shown; a parent that changes `action` resets it.
    property int currentAction: action
    readonly property var heading: SignInKit.heading(currentAction, linking)
    readonly property var oauthShown: providers.filter(id => SignInKit.oauthProviders.indexOf(id) >= 0)
    readonly property Item emailForm: formLoader.item
    // Every state of the flows (SignInKit.FlowState) with the provider that reported it.
    signal stateReported(string providerId, int state, string errorText)

    onActionChanged: currentAction = action

    function handleDifferentAuthAction() {
        if (busy) return
        currentAction = currentAction === SignInKit.SignIn ? SignInKit.SignUp : SignInKit.SignIn
    }

    spacing: 0

    Column {
        width: view.width
        visible: view.showTitle
        Text {
            objectName: "outline"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: (view.heading.outline || "").toUpperCase()
            color: Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.letterSpacing: Localization.joinedScript ? 0 : 2
            font.weight: Font.Normal
            lineHeight: 1.0
        }
        Text {
            objectName: "title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: view.heading.title || ""
            color: Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 28
            font.weight: Font.DemiBold
        }
        Item { width: 1; height: 8 }
    }

    Item { width: 1; height: 8; visible: view.providers.indexOf("password") >= 0 }
    Loader {
        id: formLoader
        width: view.width
        active: view.providers.indexOf("password") >= 0
        // A fresh form (empty fields) for every mode.
        sourceComponent: view.currentAction === SignInKit.SignIn
                         || view.currentAction === SignInKit.Reauthenticate ? signInForm : signUpForm
    }
    component Form: TazelEmailForm {
        objectName: "emailForm"
        linking: view.linking
        submitLabel: view.submitLabel
        onOpenTerms: view.onOpenTerms
        onOpenPrivacy: view.onOpenPrivacy
        consentBuilder: view.consentBuilder
        forgotPasswordAction: view.forgotPasswordAction
        busy: view.busy
        onStateReported: (state, errorText) => view.stateReported("password", state, errorText)
    }
    Component {
        id: signInForm
        Form {
            action: view.currentAction === SignInKit.Reauthenticate ? SignInKit.Reauthenticate
                                                                    : SignInKit.SignIn
        }
    }
    Component { id: signUpForm; Form { action: SignInKit.SignUp } }

    Item { width: 1; height: 16 }

    Item {
        width: view.width
        height: switchRow.implicitHeight
        visible: view.showActionSwitch
        Row {
            id: switchRow
            objectName: "actionSwitch"
            anchors.horizontalCenter: parent.horizontalCenter
            Text {
                text: (view.heading.switchHint || "") + " "
                color: Theme.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 14
                anchors.baseline: switchAction.baseline
            }
            Text {
                id: switchAction
                text: view.heading.switchAction || ""
                // Orange, unless what lies behind it (the sign-in page's orange sun) hides it.
                readonly property SkyShellBackgroundState sky: SkyShellBackgrounds.maybeOf(view)
                color: !sky ? "#FF9544"
                       : (sky.sunRect, sky.hour, sky.windowSize,
                          SkyInk.readable("#FF9544", sky.colorBehind(
                              mapToItem(null, 0, 0, width, height))))
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Bold
            }
        }
        MouseArea {
            anchors.fill: switchRow
            cursorShape: Qt.PointingHandCursor
            onClicked: view.handleDifferentAuthAction()
        }
        KeyTarget {
            objectName: "actionSwitchKey"
            anchors.fill: switchRow
            anchors.margins: -4
            role: Accessible.Link
            name: (view.heading.switchHint || "") + " " + (view.heading.switchAction || "")
            action: () => view.handleDifferentAuthAction()
        }
    }

    Item {
        objectName: "orDivider"
        width: view.width
        height: 56
        visible: view.oauthShown.length > 0
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: orText.left
            anchors.rightMargin: 16
            height: 1
            color: Theme.colors.onSurface
            opacity: 0.5
        }
        Text {
            id: orText
            anchors.centerIn: parent
            text: SignInKit.texts.or || ""
            color: Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: orText.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            height: 1
            color: Theme.colors.onSurface
            opacity: 0.5
        }
    }
    Item {
        width: view.width
        height: buttons.implicitHeight
        visible: view.oauthShown.length > 0
        Row {
            id: buttons
            objectName: "oauthButtons"
            anchors.horizontalCenter: parent.horizontalCenter
            Repeater {
                model: view.oauthShown
                Item {
                    implicitWidth: authButton.implicitWidth + 8
                    implicitHeight: authButton.implicitHeight
                    TazelAuthButton {
                        id: authButton
                        x: 4
                        providerId: modelData
                        action: view.currentAction
                        busy: view.busy
                        onStateReported: (state, errorText) => view.stateReported(modelData, state, errorText)
                    }
                }
            }
        }
    }
}
