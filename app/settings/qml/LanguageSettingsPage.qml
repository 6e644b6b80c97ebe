import QtQuick
import Meridale

// The language choice: one row with the current language that opens the language sheet.
Item {
    id: page
    property int themeMode: TazelWellSurface.InEffect
    readonly property var texts: SettingsContext.texts

    function openSheet() {
        const route = Sheets.showStupidBottomSheet(page, languageSheet,
            {snapPoints: [0.7, 1.0], originateAboveBottomViewInset: true}, {themeMode: page.themeMode})
        return route
    }

    Component { id: languageSheet; LanguageSelectionSheet {} }

    CustomScaffold {
        anchors.fill: parent
        themeMode: page.themeMode
        systemTitle: page.texts.settingsLanguageTitle || ""
        appBar: AdaptiveAppBar {
            themeMode: page.themeMode
            title: page.texts.settingsLanguageTitle || ""
        }

        Flickable {
            id: scroller
            anchors.fill: parent
            contentHeight: column.height + 16
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                y: 16
                width: Math.min(600, scroller.width - 32)
                x: (scroller.width - width) / 2

                SettingsNavTileSection {
                    themeMode: page.themeMode
                    heading: (page.texts.settingsLanguageTitle || "").toUpperCase()
                    SettingsNavTile {
                        objectName: "languageTile"
                        themeMode: page.themeMode
                        leadingIcon: "translate"
                        roundedTop: true
                        roundedBottom: true
                        title: SettingsContext.languageName
                        subtitle: page.texts.settingsLanguageDescription || ""
                        tap: () => page.openSheet()
                    }
                }
                ThumbReachSpacer { width: parent.width }
            }
        }
    }
}
