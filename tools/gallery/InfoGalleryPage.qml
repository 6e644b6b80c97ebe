import QtQuick
import Meridale

// The information pages in one theme: about, the licences, the developer page, the buttons
// storyboard, and the not-found page compact (below 720 wide) and wide.
Rectangle {
    id: page
    property bool dark: false
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    readonly property int mode: dark ? TazelWellSurface.Dark : TazelWellSurface.Light

    width: column.width
    height: column.height
    color: colors.surface

    Column {
        id: column
        spacing: 2
        Row {
            spacing: 2
            Rectangle {
                width: 380; height: 900; clip: true; color: page.colors.surface
                AboutPage { anchors.fill: parent; themeMode: page.mode }
            }
            Rectangle {
                width: 380; height: 900; clip: true; color: page.colors.surface
                TazelLicensePage { anchors.fill: parent; themeMode: page.mode }
            }
            Rectangle {
                width: 380; height: 900; clip: true; color: page.colors.surface
                DeveloperSettingsPage { anchors.fill: parent; themeMode: page.mode }
            }
            Rectangle {
                width: 380; height: 900; clip: true; color: page.colors.surface
                ButtonsStoryboard { anchors.fill: parent; themeMode: page.mode }
            }
        }
        Row {
            spacing: 2
            Rectangle {
                width: 400; height: 640; clip: true
                NotFoundPage { anchors.fill: parent; animationsDisabled: true }
            }
            Rectangle {
                width: 1118; height: 640; clip: true
                NotFoundPage { anchors.fill: parent; animationsDisabled: true }
            }
        }
    }
}
