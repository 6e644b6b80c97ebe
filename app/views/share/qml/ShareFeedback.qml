import QtQuick
import QtQuick.Controls
import Meridale

// What a share sheet tells the user after an action: "Copied to Clipboard" for 4 s at its
// bottom, the dialog of a copied group text or picture, or the failed picture's error dialog.
Item {
    id: feedback
    property var texts: ({})
    property var colors: Theme.colors
    readonly property alias snackVisible: snack.visible
    readonly property alias dialog: dialog

    function show(kind, payload) {
        if (kind === "copied") {
            snack.visible = true
            snackTimer.restart()
        } else if (kind === "copiedText" || kind === "copiedImage" || kind === "error") {
            dialog.payload = payload === undefined ? "" : payload
            dialog.kind = kind
            dialog.open()
        }
    }

    Rectangle {
        id: snack
        objectName: "copiedSnackBar"
        visible: false
        z: 10
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: snackText.implicitHeight + 28
        color: feedback.colors.inverseSurface
        Text {
            id: snackText
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
            text: feedback.texts.entityUiCopiedToClipboard || ""
            color: feedback.colors.surface
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        Timer { id: snackTimer; interval: 4000; onTriggered: snack.visible = false }
    }

    Popup {
        id: dialog
        objectName: "shareDialog"
        property string kind: ""
        property string payload: ""
        parent: Overlay.overlay
        modal: true
        dim: true
        // The error waits for Dismiss; the copied dialogs also close on a tap outside.
        closePolicy: kind === "error" ? Popup.CloseOnEscape : Popup.CloseOnEscape | Popup.CloseOnPressOutside
        anchors.centerIn: parent
        width: Math.min(360, parent ? parent.width - 48 : 360)
        padding: 24
        background: Rectangle { radius: 16; color: feedback.colors.surfaceContainerHigh }

        Column {
            width: parent.width
            spacing: 16
            Text {
                width: parent.width
                text: dialog.kind === "error" ? (feedback.texts.servicesUiError || "")
                                              : (feedback.texts.entityUiCopiedToClipboard || "")
                color: feedback.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 22
            }
            Text {
                visible: dialog.kind === "error"
                width: parent.width
                text: feedback.texts.entityUiShareCardError || ""
                color: feedback.colors.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
            Flickable {
                visible: dialog.kind === "copiedText"
                width: parent.width
                height: Math.min(240, copiedText.implicitHeight)
                contentHeight: copiedText.implicitHeight
                clip: true
                Text {
                    id: copiedText
                    objectName: "copiedText"
                    width: parent.width
                    text: dialog.kind === "copiedText" ? dialog.payload : ""
                    textFormat: Text.PlainText
                    color: feedback.colors.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
            Rectangle {
                visible: dialog.kind === "copiedImage"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 130
                height: 130
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(feedback.colors.onSurface.r, feedback.colors.onSurface.g, feedback.colors.onSurface.b, 0.3)
                Image {
                    x: 1
                    y: 1
                    width: 128
                    height: 128
                    fillMode: Image.PreserveAspectFit
                    source: dialog.kind === "copiedImage" && dialog.payload.startsWith("data:") ? dialog.payload : ""
                }
            }
            TazelTextButton {
                objectName: "dismissButton"
                anchors.right: parent.right
                text: feedback.texts.servicesUiDismiss || ""
                foregroundColor: feedback.colors.secondary
                action: function() { dialog.close() }
            }
        }
    }
}
