import QtQuick
import Meridale

// The settings pages in one theme: the hub of a registered user, the hub of a user without an
// account asking to reset, the application settings, appearance, the time zone with a failed
// detection, and the language page with its sheet open.
Rectangle {
    id: page
    property bool dark: false
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    readonly property int mode: dark ? TazelWellSurface.Dark : TazelWellSurface.Light

    width: row.width
    height: row.height
    color: colors.surface

    Component { id: confirmSheet; ConfirmationBottomSheet {} }
    Component { id: languageSheet; LanguageSelectionSheet {} }

    Row {
        id: row
        spacing: 2
        Rectangle {
            width: 360; height: 760; clip: true; color: page.colors.surface
            SettingsPage { anchors.fill: parent; themeMode: page.mode; anonymous: false }
        }
        Rectangle {
            width: 360; height: 760; clip: true; color: page.colors.surface
            SettingsPage { anchors.fill: parent; themeMode: page.mode; anonymous: true }
            BottomSheetHost {
                id: confirmHost
                anchors.fill: parent
                toolbarHeight: 32
                themeMode: page.dark ? BottomSheetHost.Dark : BottomSheetHost.Light
            }
        }
        Rectangle {
            width: 360; height: 760; clip: true; color: page.colors.surface
            AppSettingsPage { anchors.fill: parent; themeMode: page.mode }
        }
        Column {
            spacing: 2
            Rectangle {
                width: 360; height: 240; clip: true; color: page.colors.surface
                AppearanceSettingsPage { anchors.fill: parent; themeMode: page.mode }
            }
            Rectangle {
                width: 360; height: 518; clip: true; color: page.colors.surface
                TimezoneSettingsPage {
                    anchors.fill: parent
                    themeMode: page.mode
                    autoDetect: true
                    detected: false
                    failed: true
                    failureSystemValue: "Mars/Olympus_Mons"
                }
            }
        }
        Rectangle {
            width: 360; height: 760; clip: true; color: page.colors.surface
            LanguageSettingsPage { anchors.fill: parent; themeMode: page.mode }
            BottomSheetHost {
                id: languageHost
                anchors.fill: parent
                toolbarHeight: 32
                themeMode: page.dark ? BottomSheetHost.Dark : BottomSheetHost.Light
            }
        }
    }

    Component.onCompleted: {
        const texts = SettingsContext.texts
        const confirm = Sheets.showStupidBottomSheet(confirmHost, confirmSheet, {},
            {title: texts.settingsResetAppConfirmTitle, message: texts.settingsResetAppConfirmMessage,
             actionLabel: texts.settingsResetAppAction, themeMode: page.mode})
        if (confirm) confirm.jumpOpen()
        const languages = Sheets.showStupidBottomSheet(languageHost, languageSheet,
            {snapPoints: [0.7, 1.0]}, {themeMode: page.mode})
        if (languages) languages.jumpOpen()
    }
}
