import QtQuick
import Meridale

// The sign-in kit in the theme in effect: the sign-in screen, the registration form with an
// error line, linking mode, the forgot-password page, a wide login screen, the error box that
// offers its details.
Rectangle {
    id: page
    width: row.width
    height: row.height
    color: Theme.scaffoldBackground

    Row {
        id: row
        spacing: 2

        Rectangle {
            width: 420; height: 760; clip: true
            color: Theme.scaffoldBackground
            SignInPage { anchors.fill: parent }
        }
        Rectangle {
            width: 420; height: 760; clip: true
            color: Theme.scaffoldBackground
            SignInPage {
                anchors.fill: parent
                signUp: true
                Component.onCompleted: {
                    const form = screen.loginView.emailForm
                    form.emailField.text = "ada@example"
                    form.passwordField.text = "secret1"
                    form.confirmField.text = "secret2"
                    form.validate()
                }
            }
        }
        Rectangle {
            width: 420; height: 760; clip: true
            color: Theme.scaffoldBackground
            SignInPage {
                anchors.fill: parent
                linking: true
                screen.consentBuilder: Component {
                    Text {
                        text: "☐  I want to receive promotional media."
                        color: Theme.colors.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        bottomPadding: 8
                    }
                }
            }
        }
        Column {
            spacing: 2
            Rectangle {
                width: 900; height: 470; clip: true
                color: Theme.scaffoldBackground
                TazelForgotPasswordPage { anchors.fill: parent }
            }
            Rectangle {
                width: 900; height: 288; clip: true
                color: Theme.scaffoldBackground
                Column {
                    x: 24; y: 24; width: 400; spacing: 12
                    TazelErrorText {
                        width: parent.width
                        text: "An unknown error occurred"
                        offersDetails: true
                    }
                    TazelErrorText {
                        width: parent.width
                        text: "The password is invalid or the user does not have a password"
                    }
                    NameInput { width: parent.width; label: "Your name (optional)"; text: "Ada" }
                }
            }
        }
    }
}
