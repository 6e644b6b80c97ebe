import QtQuick
import QtQuick.Layouts
import Meridale

// A card while the signed-in session could not be restored: dismiss it, or sign in again.
// Stands in for the kit's session-restore banner until it is built.
Rectangle {
    id: notice
    readonly property var texts: AppShell.texts
    visible: AppShell.sessionRestoreFailed
    height: visible ? column.implicitHeight + 24 : 0
    radius: 16
    color: Theme.colors.surfaceContainerHigh

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        RowLayout {
            spacing: 8
            TazelIcon { name: "cloud_off"; size: 20; color: Theme.colors.onSurface }
            Text {
                Layout.fillWidth: true
                text: notice.texts.sessionRestoreTitle || ""
                color: Theme.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
        }
        Text {
            Layout.fillWidth: true
            text: notice.texts.sessionRestoreMessage || ""
            color: Theme.colors.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            TazelTextButton {
                text: notice.texts.dismiss || "Dismiss"
                action: () => AppShell.dismissSessionRestoreNotice()
            }
            TazelTextButton {
                text: notice.texts.sessionRestoreSignIn || ""
                action: () => AppRouter.pushNamed("/sign-in")
            }
        }
    }
}
