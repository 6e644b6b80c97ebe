import QtQuick
import QtQuick.Layouts
import Meridale

// Over everything while the installed version is no longer supported: only "Update" and "Exit"
// respond.
Rectangle {
    id: screen
    property var texts: AppShell.texts

    color: Theme.scaffoldBackground

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 0

        Item { implicitHeight: 20 }
        Item {
            Layout.fillWidth: true
            implicitHeight: screen.height / 4
            Sky {
                anchors.fill: parent
                // Sunrise: 07:00 with the default solar events.
                hour: 7
                transition: Sky.None
                clip: true
            }
            TazelIcon {
                anchors.centerIn: parent
                name: "update"
                size: parent.height * 0.4
                color: "white"
            }
        }
        Item { implicitHeight: 20 }
        Text {
            Layout.fillWidth: true
            text: screen.texts.forceUpdateTitle || ""
            color: Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 34
            font.weight: Font.Bold
            lineHeight: 1.2
            wrapMode: Text.Wrap
        }
        Item { implicitHeight: 8 }
        Text {
            Layout.fillWidth: true
            text: screen.texts.forceUpdateDescription || ""
            color: Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 16
            wrapMode: Text.Wrap
        }
        Item { implicitHeight: 20 }
        Text {
            Layout.fillWidth: true
            text: screen.texts.forceUpdateInstruction || ""
            color: Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 16
            wrapMode: Text.Wrap
        }
        Item { Layout.fillHeight: true }
        TazelTextButton {
            Layout.fillWidth: true
            text: screen.texts.updateAction || ""
            backgroundColor: Theme.colors.primary
            foregroundColor: Theme.colors.onPrimary
            action: () => AppShell.goToUpdateSource()
        }
        Item { implicitHeight: 10 }
        TazelTextButton {
            Layout.fillWidth: true
            text: screen.texts.exitAction || ""
            action: () => AppShell.exitNow()
        }
        Item { implicitHeight: 20 }
    }
}
