import QtQuick
import Meridale

// Deletes the account after the confirmation sheet; busy while the deletion runs.
PrimaryButton {
    id: button
    signal finished(int outcome)

    text: AccountContext.texts.settingsAccountDeleteTitle || ""
    icon: "delete"
    foregroundColor: Theme.colors.onSurface
    gradientColors: FrameContext.deleteAccountGradient(Theme.colors.onError)
    hapticFeedback: true
    loading: AccountContext.deleting
    action: function() {
        if (AccountContext.deleting) return
        const route = Sheets.showStupidBottomSheet(button, confirmation)
        if (!route) return
        route.finished.connect(result => {
            if (result !== true) return
            AccountContext.deleteAccount().then(outcome => button.finished(outcome))
        })
    }

    Component {
        id: confirmation
        DeleteAccountConfirmationSheet {}
    }
}
