import QtQuick
import Meridale

// The page at "/sign-in": the sign-in screen for signing in, registering or linking, 100 px
// below the top over the sky. After the kit reports success the page makes sure of the account
// record and decides where the first run goes on; failures show in a snack bar. The
// forgot-password link opens "/forgot-password" with this page's title put back on return.
CustomScaffold {
    id: page
    property bool linking: false
    property bool signUp: false
    property var routeState
    readonly property alias screen: screen
    readonly property alias pageState: pageState
    readonly property alias snackBar: snackBar
    readonly property bool busy: pageState.completing
    // Every state of the flows, as the kit reported it.
    signal stateReported(string providerId, int state, string errorText)

    systemTitle: SignInKit.texts.signInSystemTitle || ""
    constrainBodyWidth: false
    backgroundColor: "transparent"

    SignInPageState {
        id: pageState
        onNavigate: (route) => AppRouter.goNamed(route)
        onSnack: (message) => snackBar.show(message)
        onLinked: linkedDialog.open()
    }

    // Registration or link: the form is collecting a new credential.
    function registering() {
        return page.linking || (screen.loginView && screen.loginView.currentAction === SignInKit.SignUp)
    }

    Component {
        id: consentRow
        ConsentRow {
            checked: pageState.consent
            toggle: () => pageState.toggleConsent()
        }
    }

    TazelSignInScreen {
        id: screen
        objectName: "signInScreen"
        anchors { fill: parent; topMargin: 100 }
        linking: page.linking
        signUp: page.signUp
        busy: pageState.completing
        showActionSwitch: !page.linking
        consentBuilder: consentRow
        forgotPasswordAction: email => {
            if (pageState.forgotPassword())
                AppRouter.pushTitle("/forgot-password", email, () => SignInKit.texts.signInSystemTitle || "")
        }
        onStateReported: (id, state, errorText) => {
            pageState.report(state, errorText, page.registering())
            page.stateReported(id, state, errorText)
        }
    }

    OnboardingBackTab {
        anchors { left: parent.left; top: parent.top; topMargin: 8 }
        visible: AppRouter.location, AppRouter.canPop()
        action: () => { if (pageState.canGoBack()) AppRouter.pop() }
    }

    AccountLinkedDialog {
        id: linkedDialog
        onClosed: AppRouter.goNamed("account")
    }
    OnboardingSnackBar { id: snackBar }

    Component.onCompleted: OnboardingContext.logScreenView("SignInPage", "Sign in")
    Component.onDestruction: pageState.dispose()
}
