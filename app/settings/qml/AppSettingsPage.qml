import QtQuick
import Meridale

// The application's local preferences in five groups; every control writes its key at once and
// follows the box "settings".
Item {
    id: page
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property var texts: SettingsContext.texts

    Component.onCompleted: SettingsContext.logScreenView("AppSettingsPage", "App Settings")

    CustomScaffold {
        anchors.fill: parent
        themeMode: page.themeMode
        systemTitle: page.texts.settingsAppTitle || ""
        appBar: AdaptiveAppBar {
            themeMode: page.themeMode
            title: page.texts.settingsAppTitle || ""
        }

        Flickable {
            id: scroller
            anchors.fill: parent
            contentHeight: column.height + 16
            // The last rows scroll clear of the preview card, however tall it is.
            bottomMargin: Math.max(0, (preview.item ? preview.item.height : 0) - 180)
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                y: 16
                width: Math.min(600, scroller.width - 32)
                x: (scroller.width - width) / 2
                spacing: 24

                SettingsNavTileSection {
                    objectName: "notificationsSection"
                    themeMode: page.themeMode
                    heading: page.texts.settingsNotificationsHeading || ""
                    SettingsCheckTile {
                        objectName: "cloudNotifications"
                        themeMode: page.themeMode
                        title: page.texts.settingsSyncRemindersTitle || ""
                        subtitle: page.texts.settingsSyncRemindersDescription || ""
                        checked: AppSettings.cloudNotifications
                        onToggled: (value) => AppSettings.cloudNotifications = value
                    }
                }

                SettingsNavTileSection {
                    objectName: "clockSection"
                    themeMode: page.themeMode
                    heading: page.texts.settingsClockHeading || ""
                    SettingsCheckTile {
                        objectName: "showSeconds"
                        themeMode: page.themeMode
                        title: page.texts.settingsShowSecondsTitle || ""
                        subtitle: page.texts.settingsShowSecondsDescription || ""
                        checked: AppSettings.showSeconds
                        onToggled: (value) => AppSettings.showSeconds = value
                    }
                    SettingsCheckTile {
                        objectName: "use24Hour"
                        themeMode: page.themeMode
                        title: page.texts.settingsUse24HourTitle || ""
                        subtitle: page.texts.settingsUse24HourDescription || ""
                        checked: AppSettings.use24HourFormat
                        onToggled: (value) => AppSettings.use24HourFormat = value
                    }
                    SettingsCheckTile {
                        objectName: "nativeDigits"
                        themeMode: page.themeMode
                        visible: SettingsContext.hasNativeDigits
                        height: visible ? implicitHeight : 0
                        title: page.texts.settingsNativeDigitsTitle || ""
                        subtitle: page.texts.settingsNativeDigitsDescription || ""
                        checked: AppSettings.useNativeDigits
                        onToggled: (value) => AppSettings.useNativeDigits = value
                    }
                    SettingsCheckTile {
                        objectName: "zeroDifference"
                        themeMode: page.themeMode
                        title: page.texts.settingsZeroDifferenceTitle || ""
                        subtitle: page.texts.settingsZeroDifferenceDescription || ""
                        checked: AppSettings.showZeroForNoDiff
                        onToggled: (value) => AppSettings.showZeroForNoDiff = value
                    }
                    SettingsChoiceRow {
                        objectName: "tagClockMode"
                        themeMode: page.themeMode
                        title: page.texts.settingsTagClockModeTitle || ""
                        subtitle: page.texts.settingsTagClockModeDescription || ""
                        options: [{value: "average", label: page.texts.entityUiAverage || ""},
                                  {value: "median", label: page.texts.entityUiMedian || ""}]
                        // A stored text that is neither shows the default.
                        value: AppSettings.tagClockMode === "median" ? "median" : "average"
                        onChosen: (value) => SettingsContext.setTagClockMode(value)
                    }
                }

                SettingsNavTileSection {
                    objectName: "accessibilitySection"
                    themeMode: page.themeMode
                    heading: page.texts.settingsAccessibilityHeading || ""
                    SettingsCheckTile {
                        objectName: "systemTray"
                        themeMode: page.themeMode
                        interactive: !SettingsContext.trayBusy
                        title: page.texts.settingsSystemTrayTitle || ""
                        subtitle: page.texts.settingsSystemTrayDescription || ""
                        checked: AppSettings.showInSystemTray
                        onToggled: (value) => SettingsContext.setSystemTray(value)
                    }
                    SettingsCheckTile {
                        objectName: "alwaysOnTop"
                        themeMode: page.themeMode
                        title: page.texts.settingsAlwaysOnTopTitle || ""
                        subtitle: page.texts.settingsAlwaysOnTopDescription || ""
                        checked: AppSettings.alwaysOnTop
                        onToggled: (value) => SettingsContext.setAlwaysOnTop(value)
                    }
                    SettingsChoiceRow {
                        objectName: "visualDensity"
                        themeMode: page.themeMode
                        title: page.texts.settingsVisualDensityTitle || ""
                        subtitle: page.texts.settingsVisualDensityDescription || ""
                        options: [
                            {value: -4, label: page.texts.settingsDensityUltraCompact || ""},
                            {value: -3, label: page.texts.settingsDensityExtraCompact || ""},
                            {value: -2, label: page.texts.settingsDensityCompact || ""},
                            {value: -1, label: page.texts.settingsDensitySlightlyCompact || ""},
                            {value: 0, label: page.texts.settingsDensityStandard || ""},
                            {value: 1, label: page.texts.settingsDensitySlightlyComfortable || ""},
                            {value: 2, label: page.texts.settingsDensityComfortable || ""},
                            {value: 3, label: page.texts.settingsDensityExtraComfortable || ""},
                            {value: 4, label: page.texts.settingsDensityUltraComfortable || ""}]
                        value: AppSettings.visualDensity
                        onChosen: (value) => Qt.callLater(SettingsContext.setVisualDensity, value)
                    }
                    SettingsCheckTile {
                        objectName: "alwaysShowScrollbars"
                        themeMode: page.themeMode
                        title: page.texts.settingsAlwaysShowScrollbarsTitle || ""
                        subtitle: page.texts.settingsAlwaysShowScrollbarsDescription || ""
                        checked: AppSettings.alwaysShowScrollbars
                        onToggled: (value) => AppSettings.alwaysShowScrollbars = value
                    }
                }

                SettingsNavTileSection {
                    objectName: "sliderSection"
                    themeMode: page.themeMode
                    heading: page.texts.settingsSliderHeading || ""
                    SettingsCheckTile {
                        objectName: "haptics"
                        themeMode: page.themeMode
                        title: page.texts.settingsHapticFeedbackTitle || ""
                        subtitle: page.texts.settingsHapticFeedbackDescription || ""
                        checked: AppSettings.sliderHapticFeedback
                        onToggled: (value) => AppSettings.sliderHapticFeedback = value
                    }
                    SettingsCheckTile {
                        objectName: "soundEffects"
                        themeMode: page.themeMode
                        title: page.texts.settingsSoundEffectsTitle || ""
                        subtitle: page.texts.settingsSoundEffectsDescription || ""
                        checked: AppSettings.sliderSoundEffects
                        onToggled: (value) => AppSettings.sliderSoundEffects = value
                    }
                    SliderSoundVolumeTile {
                        objectName: "volume"
                        themeMode: page.themeMode
                    }
                    SettingsCheckTile {
                        objectName: "solarEvents"
                        themeMode: page.themeMode
                        title: page.texts.settingsSolarEventsTitle || ""
                        subtitle: page.texts.settingsSolarEventsDescription || ""
                        checked: AppSettings.showSolarEvents
                        onToggled: (value) => AppSettings.showSolarEvents = value
                    }
                    SettingsChoiceRow {
                        objectName: "sliderSteps"
                        themeMode: page.themeMode
                        title: page.texts.settingsTimeStepsTitle || ""
                        subtitle: page.texts.settingsTimeStepsDescription || ""
                        options: [{value: 24, label: page.texts.settingsTimeStepsHours || ""},
                                  {value: 48, label: page.texts.settingsTimeStepsThirtyMinutes || ""},
                                  {value: 96, label: page.texts.settingsTimeStepsFifteenMinutes || ""},
                                  {value: 288, label: page.texts.settingsTimeStepsFiveMinutes || ""}]
                        value: AppSettings.sliderSteps
                        onChosen: (value) => AppSettings.sliderSteps = value
                    }
                }

                SettingsNavTileSection {
                    objectName: "widgetsSection"
                    themeMode: page.themeMode
                    heading: page.texts.settingsWidgetsHeading || ""
                    SettingsNavTile {
                        objectName: "refreshWidgets"
                        themeMode: page.themeMode
                        leadingIcon: "now_widgets_rounded"
                        trailingShown: false
                        title: page.texts.settingsRefreshWidgetsTitle || ""
                        subtitle: page.texts.settingsRefreshWidgetsDescription || ""
                        tap: () => SettingsContext.refreshWidgets()
                    }
                }

                ThumbReachSpacer { width: parent.width; minHeight: 180 }
            }
        }

        // The user's own card, pinned to the bottom: changes to clocks and slider show at once.
        // It and the reset button above it share a time-controls store of their own, so its
        // slider moves no other card.
        Loader {
            id: preview
            objectName: "preview"
            active: AppManager.hasUser
            anchors.left: parent.left
            anchors.right: parent.right
            y: parent.height - (item ? item.height : 0) * (1 - slide.progress)
            QtObject {
                id: slide
                property real progress: 1
            }
            SequentialAnimation {
                running: preview.status === Loader.Ready
                PauseAnimation { duration: 200 }
                NumberAnimation {
                    target: slide; property: "progress"; from: 1; to: 0
                    duration: 400; easing.type: Easing.OutQuart
                }
            }
            sourceComponent: EffectiveTimeControlsProvider {
                width: preview.width
                height: reset.height + card.height
                // Shown only while the card's slider pins a time; it brings the card back to now.
                TimeControlResetButton {
                    id: reset
                    objectName: "previewReset"
                    anchors.horizontalCenter: parent.horizontalCenter
                    fade: true
                }
                EntityCard {
                    id: card
                    objectName: "previewCard"
                    y: reset.height
                    width: parent.width
                    entity: AppManager.toMap(AppManager.user)
                    dark: page.themeMode === TazelWellSurface.Dark
                          || (page.themeMode === TazelWellSurface.InEffect && Theme.dark)
                    bodyHeight: 110
                    sliderHeight: 60
                    topWavePadding: 0
                    bottomWavePadding: 8
                    showSolarEvents: true
                    // Flush with the bottom and side edges.
                    margin: 0
                    borderRadius: ({topLeft: 16, topRight: 16, bottomLeft: 0, bottomRight: 0})
                    sliderSlid: function() {}
                }
            }
        }

        SettingsSnackBar { id: snack; themeMode: page.themeMode }
    }

    Connections {
        target: SettingsContext
        function onSnackBar(message) { snack.show(message) }
    }
}
