import QtQuick
import QtQuick.Controls
import Meridale

// The account page's dialogs over it: "Verify that it's you" for a user linked to e-mail and
// Google (the sign-in form with the forgot link, the Google button's refusal under it), and the
// message of a deletion that removed nothing. Follows the application's theme.
Row {
    id: gallery

    component Backdrop: Rectangle {
        width: 420
        height: 900
        color: Theme.colors.surface
        clip: true
        AccountPage { anchors.fill: parent }
        Rectangle { anchors.fill: parent; color: "#80000000" }
    }

    Backdrop {
        id: reauthBackdrop
        TazelReauthenticateDialog {
            parent: reauthBackdrop
            anchors.centerIn: parent
            width: 372
            modal: false
            dim: false
            closePolicy: Popup.NoAutoClose
            id: reauthDialog
            // The Google button's last sign-in was cancelled.
            onOpened: providerError = SignInKit.texts.googleSignInCancelled || ""
            Component.onCompleted: open()
        }
    }
    Backdrop {
        id: messageBackdrop
        AccountMessageDialog {
            parent: messageBackdrop
            anchors.centerIn: parent
            modal: false
            dim: false
            closePolicy: Popup.NoAutoClose
            title: AccountContext.texts.settingsAccountDeleteTitle || ""
            message: AccountContext.texts.authDeleteAccountNotDeleted || ""
            Component.onCompleted: open()
        }
    }
}
