import QtQuick
import QtQuick.Controls
import Meridale

// The picture picker's failure: "Error", "Failed to pick image. Please try again." and Dismiss,
// in a dialog with corners of radius 16.
Popup {
    id: dialog
    property var texts: ({})
    property var colors: Theme.colors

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
            text: dialog.texts.servicesUiError || ""
            color: dialog.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 22
        }
        Text {
            width: parent.width
            text: dialog.texts.entityUiPickImageError || ""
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
