import QtQuick
import Meridale

// The settings hub: the general and extra rows, log out (reset for a user without an account)
// after a confirmation, and the version footer.
Item {
    id: page
    property int themeMode: TazelWellSurface.InEffect
    // Whether the user has no account; the store's answer unless a caller (the gallery) says.
    property bool anonymous: AppManager.isAnonymous
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property var texts: SettingsContext.texts
    readonly property string settingsTitle: texts.settingsSystemTitle || ""
    property BottomSheetRoute confirmation: null

    function open(name) {
        AppRouter.pushTitleNamed(name, () => page.settingsTitle)
    }

    function confirm(title, message, action, done) {
        const route = Sheets.showStupidBottomSheet(page, confirmSheet, {},
            {title: title, message: message, actionLabel: action, themeMode: page.themeMode})
        if (!route) { done(false); return }
        page.confirmation = route
        route.finished.connect(function(result) {
            page.confirmation = null
            done(result === true)
        })
    }

    function logOut() {
        if (SettingsContext.signingOut || page.confirmation) return
        const anonymous = page.anonymous
        // Said before it happens: what has not reached the cloud waits for this account's next sign-in.
        const pending = SettingsContext.pendingWritesNotice()
        const message = anonymous ? texts.settingsResetAppConfirmMessage : texts.settingsLogOutConfirmMessage
        page.confirm(anonymous ? texts.settingsResetAppConfirmTitle : texts.settingsLogOutConfirmTitle,
                     pending ? message + "\n\n" + pending : message,
                     anonymous ? texts.settingsResetAppAction : texts.settingsLogOutAction,
                     function(confirmed) { if (confirmed) SettingsContext.signOut(anonymous) })
    }

    Component.onCompleted: SettingsContext.logScreenView("SettingsPage", "Settings")

    Component { id: confirmSheet; ConfirmationBottomSheet {} }

    CustomScaffold {
        anchors.fill: parent
        themeMode: page.themeMode
        systemTitle: page.settingsTitle
        appBar: AdaptiveAppBar {
            themeMode: page.themeMode
            title: page.texts.settingsManageTitle || ""
            leading: TazelBackButton { themeMode: page.themeMode }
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
                    objectName: "generalSection"
                    themeMode: page.themeMode
                    heading: page.texts.settingsGeneralHeading || ""
                    SettingsNavTile {
                        objectName: "accountRow"
                        themeMode: page.themeMode
                        leadingIcon: "account_circle_outlined"
                        title: page.texts.settingsAccountTitle || ""
                        subtitle: page.texts.settingsAccountDescription || ""
                        tap: () => page.open("account")
                    }
                    SettingsNavTile {
                        objectName: "languageRow"
                        themeMode: page.themeMode
                        leadingIcon: "language"
                        title: page.texts.settingsLanguageTitle || ""
                        // Fixed English, for whoever chose a language they cannot read.
                        badge: SettingsContext.languageBadge ? "Language" : ""
                        subtitle: page.texts.settingsLanguageDescription || ""
                        tap: () => page.open("language")
                    }
                    SettingsNavTile {
                        objectName: "timezoneRow"
                        themeMode: page.themeMode
                        leadingIcon: "access_time"
                        title: page.texts.entityTimezoneLabel || ""
                        subtitle: page.texts.settingsTimezoneRowDescription || ""
                        tap: () => page.open("timezone")
                    }
                    SettingsNavTile {
                        objectName: "remindersRow"
                        themeMode: page.themeMode
                        leadingIcon: "notifications_active_outlined"
                        title: page.texts.settingsRemindersTitle || ""
                        subtitle: page.texts.settingsRemindersDescription || ""
                        tap: () => page.open("reminders")
                    }
                    SettingsNavTile {
                        objectName: "appRow"
                        themeMode: page.themeMode
                        leadingIcon: "desktop_windows_outlined"
                        title: page.texts.settingsAppTitle || ""
                        subtitle: page.texts.settingsAppDescription || ""
                        tap: () => page.open("app")
                    }
                    SettingsNavTile {
                        objectName: "appearanceRow"
                        themeMode: page.themeMode
                        leadingIcon: "palette_outlined"
                        title: page.texts.settingsAppearanceTitle || ""
                        subtitle: page.texts.settingsBrightnessDescription || ""
                        tap: () => page.open("appearance")
                    }
                }

                Item { width: 1; height: 16 }

                SettingsNavTileSection {
                    objectName: "extrasSection"
                    themeMode: page.themeMode
                    heading: page.texts.settingsExtrasHeading || ""
                    SettingsNavTile {
                        objectName: "reportRow"
                        themeMode: page.themeMode
                        leadingIcon: "bug_report_outlined"
                        trailingIcon: "open_in_new"
                        title: page.texts.settingsReportIssueTitle || ""
                        subtitle: page.texts.settingsReportIssueDescription || ""
                        tap: () => SettingsContext.openSupportMail()
                    }
                    SettingsNavTile {
                        objectName: "changelogsRow"
                        themeMode: page.themeMode
                        leadingIcon: "history"
                        title: page.texts.settingsChangelogsTitle || ""
                        subtitle: page.texts.settingsChangelogsDescription || ""
                        tap: () => page.open("/changelogs")
                    }
                    SettingsNavTile {
                        objectName: "aboutRow"
                        themeMode: page.themeMode
                        leadingIcon: "info_outline"
                        title: page.texts.settingsAboutTitle || ""
                        subtitle: page.texts.settingsAboutDescription || ""
                        tap: () => page.open("about")
                    }
                }

                Item { width: 1; height: 16 }

                PrimaryButton {
                    id: logOutButton
                    objectName: "logOutButton"
                    width: parent.width
                    fillWidth: true
                    themeMode: page.themeMode
                    alignment: Qt.AlignLeft
                    icon: page.anonymous ? "restart_alt" : "logout"
                    text: page.anonymous ? (page.texts.settingsResetAppAction || "")
                                         : (page.texts.settingsLogOutAction || "")
                    gradientColors: [page.colors.error, page.colors.error]
                    foregroundColor: page.colors.onError
                    loading: SettingsContext.signingOut
                    action: () => page.logOut()
                }

                Item { width: 1; height: 32 }

                AppVersionInfo { width: parent.width; themeMode: page.themeMode }

                ThumbReachSpacer { width: parent.width }
            }
        }
    }

    SettingsSnackBar { id: snack; objectName: "signOutError"; themeMode: page.themeMode }
    Connections {
        target: SettingsContext
        function onSignOutFailed(message) { snack.show(message) }
    }
}
