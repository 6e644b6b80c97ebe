import QtQuick
import Meridale

// The page at "/forgot-password": the reset view, padded 24, in a frame at most 1200 wide whose
// column is at most 600 wide.
CustomScaffold {
    id: page
    property real breakpoint: 600
    property real maxWidth: 1200
    readonly property alias view: view

    systemTitle: SignInKit.texts.forgotPasswordSystemTitle || ""
    constrainBodyWidth: false
    Component.onCompleted: SignInKit.logScreenView("ForgotPasswordPage", "Forgot Password")

    ResponsivePage {
        anchors.fill: parent
        breakpoint: page.breakpoint
        contentFlex: 1
        maxWidth: page.maxWidth
        Item {
            implicitHeight: view.implicitHeight + 48
            TazelForgotPasswordView {
                id: view
                objectName: "forgotPasswordView"
                x: 24
                y: 24
                width: parent.width - 48
            }
        }
    }
}
