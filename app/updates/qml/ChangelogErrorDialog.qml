import QtQuick
import Meridale

// The error dialog of a release note that could not be read: modal over the whole window, one
// button (or Escape) closes it.
FocusScope {
    id: dialog
    objectName: "changelogErrorDialog"
    property string title
    property string message
    property string closeLabel
    signal closed()

    anchors.fill: parent
    visible: false
    z: 1000

    function open() {
        visible = true
        forceActiveFocus()
    }
    function close() {
        if (!visible) return
        visible = false
        closed()
    }

    Keys.onEscapePressed: close()

    // Takes every input below the dialog.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.32)
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: function(wheel) { wheel.accepted = true }
        }
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(dialog.width - 48, 400)
        height: content.implicitHeight + 48
        radius: 16
        color: Theme.colors.surfaceContainerHigh

        Column {
            id: content
            x: 24
            y: 24
            width: card.width - 48
            spacing: 16

            Text {
                width: parent.width
                text: dialog.title
                color: Theme.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 22
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                text: dialog.message
                color: Theme.colors.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
            TazelTextButton {
                objectName: "changelogErrorClose"
                anchors.right: parent.right
                text: dialog.closeLabel
                action: function() { dialog.close() }
            }
        }
    }
}
