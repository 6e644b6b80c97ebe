import QtQuick
import Meridale
import Gallery

// The release notes: the list, one note, the editor of a stored note, and the what's-new sheet.
Rectangle {
    id: gallery
    width: row.width
    height: row.height
    property bool dark: false
    readonly property int mode: dark ? TazelWellSurface.Dark : TazelWellSurface.Light
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    color: colors.surface

    Row {
        id: row
        spacing: 16
        Item {
            width: 420; height: 760
            ChangelogsPage { anchors.fill: parent; themeMode: gallery.mode }
        }
        Item {
            width: 420; height: 760
            ChangelogDetailView { anchors.fill: parent; themeMode: gallery.mode; args: ChangelogSample.detailArgs }
        }
        Item {
            width: 420; height: 760
            ChangelogEditPage { anchors.fill: parent; themeMode: gallery.mode; args: ChangelogSample.editArgs }
        }
        Rectangle {
            width: 420; height: 760
            radius: 24
            color: gallery.colors.surface
            border.width: 1
            border.color: Qt.rgba(gallery.colors.onSurface.r, gallery.colors.onSurface.g, gallery.colors.onSurface.b, 0.12)
            clip: true
            WhatsNewBottomSheet {
                anchors.fill: parent
                themeMode: gallery.mode
                title: "What's New"
                releaseNotes: "Release Notes"
                version: "2.2.0"
                versionLabel: "v2.2.0"
                released: "Released on December 5, 2026."
                body: ChangelogSample.body
                date: ChangelogSample.date
            }
        }
    }
}
