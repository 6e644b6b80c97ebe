import QtQuick
import QtQuick.Controls
import Meridale

// The error line of the sign-in forms. Only an error nothing better than the unknown-error
// text could be said of opens its details on a tap.
Rectangle {
    id: box
    property string text: ""
    property bool offersDetails: false
    property string details: ""

    // An alert to a screen reader, which says it as it shows.
    Accessible.role: Accessible.AlertMessage
    Accessible.name: box.text

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 8
    radius: 16
    color: Theme.colors.error

    Text {
        id: label
        x: 8
        y: 4
        width: box.width - 16
        text: box.text
        horizontalAlignment: Text.AlignLeft  // mirrored right to left
        wrapMode: Text.Wrap
        color: Theme.colors.onError
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    MouseArea {
        anchors.fill: parent
        enabled: box.offersDetails
        cursorShape: box.offersDetails ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: detailsDialog.open()
    }
    Popup {
        id: detailsDialog
        objectName: "errorDetailsDialog"
        parent: Overlay.overlay
        modal: true
        anchors.centerIn: parent
        width: Math.min(400, (parent ? parent.width : 400) - 48)
        padding: 24
        background: Rectangle { radius: 16; color: Theme.colors.surfaceContainerHigh }
        Column {
            width: parent.width
            spacing: 16
            Text {
                width: parent.width
                text: SignInKit.texts.errorDetails || ""
                color: Theme.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 22
            }
            Text {
                width: parent.width
                text: box.details
                wrapMode: Text.Wrap
                color: Theme.colors.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: 12
            }
            TazelTextButton {
                anchors.right: parent.right
                text: SignInKit.texts.dismiss || ""
                action: () => detailsDialog.close()
            }
        }
    }
}
