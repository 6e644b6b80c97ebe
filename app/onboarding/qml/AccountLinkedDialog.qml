import QtQuick
import QtQuick.Controls
import Meridale

// "Account Linked": the link went through; Dismiss closes it.
Popup {
    id: dialog
    readonly property var texts: OnboardingContext.texts
    readonly property var colors: Theme.colors

    objectName: "accountLinkedDialog"
    modal: true
    dim: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(360, parent ? parent.width - 48 : 360)
    padding: 24
    background: Rectangle { radius: 16; color: dialog.colors.surfaceContainerHigh }

    Column {
        width: parent.width
        spacing: 16
        Text {
            width: parent.width
            text: dialog.texts.onboardingAccountLinkedTitle || ""
            color: dialog.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 22
        }
        Text {
            width: parent.width
            text: dialog.texts.authAccountLinkedMessage || ""
            color: dialog.colors.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        TazelTextButton {
            objectName: "dismissButton"
            anchors.right: parent.right
            text: dialog.texts.servicesUiDismiss || ""
            foregroundColor: dialog.colors.secondary
            action: function() { dialog.close() }
        }
    }
}
