import QtQuick
import QtQuick.Controls
import Meridale

// A titled message with one or two buttons; `accepted` when the confirming button was pressed.
Popup {
    id: dialog
    property string title: ""
    property string message: ""
    property string confirmText: ""
    property color confirmColor: Theme.colors.error
    property string dismissText: AccountContext.texts.servicesUiDismiss || ""
    property var colors: Theme.colors
    signal accepted()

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
            text: dialog.title
            color: dialog.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 22
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: dialog.message
            color: dialog.colors.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            TazelTextButton {
                objectName: "dismissButton"
                text: dialog.dismissText
                foregroundColor: dialog.colors.secondary
                action: function() { dialog.close() }
            }
            TazelTextButton {
                objectName: "confirmButton"
                visible: dialog.confirmText !== ""
                text: dialog.confirmText
                foregroundColor: dialog.confirmColor
                action: function() { dialog.close(); dialog.accepted() }
            }
        }
    }
}
