import QtQuick
import Meridale

// The user's own time zone: chosen by hand or followed from the device, with why detection
// failed and a way to report it.
Item {
    id: page
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property var texts: SettingsContext.texts
    // The store's state (the gallery sets its own).
    property bool autoDetect: AppManager.useSystemTimezone
    property bool detected: AppManager.autoDetectedTimezone !== ""
    property bool failed: AppManager.autoDetectedTimezoneFailure !== ""
    property string failureSystemValue: AppManager.autoDetectedTimezoneFailure,
                                        SettingsContext.timezoneFailureSystemValue()

    Component.onCompleted: SettingsContext.logScreenView("TimezoneSettingsPage", "Timezone Settings")

    CustomScaffold {
        anchors.fill: parent
        themeMode: page.themeMode
        systemTitle: page.texts.settingsTimezoneSettingsTitle || ""
        appBar: AdaptiveAppBar {
            themeMode: page.themeMode
            title: page.texts.entityTimezoneLabel || ""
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
                    Item {
                        width: 320
                        height: manual.height + 12 + 16
                        Column {
                            id: manual
                            x: 16
                            y: 12
                            width: parent.width - 32
                            Text {
                                width: parent.width
                                text: page.texts.settingsMyTimezoneTitle || ""
                                color: page.colors.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                                font.weight: Font.Medium
                            }
                            Text {
                                width: parent.width
                                text: page.texts.settingsMyTimezoneDescription || ""
                                color: Qt.rgba(page.colors.onSurface.r, page.colors.onSurface.g,
                                               page.colors.onSurface.b, 0.7)
                                font.family: Theme.fontFamily
                                font.pixelSize: 12
                                wrapMode: Text.Wrap
                            }
                            Item { width: 1; height: 12 }
                            LocationSelectorField {
                                objectName: "locationField"
                                width: parent.width
                                dark: page.themeMode === TazelWellSurface.Dark
                                      || (page.themeMode === TazelWellSurface.InEffect && Theme.dark)
                                // Follows the store: the detected zone while following the device.
                                location: AppManager.user, SettingsContext.userLocation()
                                enabled: !page.autoDetect
                                onLocationChosen: (chosen) => SettingsContext.chooseManualLocation(chosen)
                            }
                        }
                    }
                    AutoDetectTimezoneTile {
                        objectName: "autoDetect"
                        themeMode: page.themeMode
                        value: page.autoDetect
                        change: SettingsContext.timezoneBusy ? null
                                                             : (value) => SettingsContext.setAutoDetect(value)
                        description: page.autoDetect && !page.detected
                                     ? (page.texts.settingsTimezoneAutoDetectUnavailable || "") : ""
                    }
                }

                Item { width: 1; height: 6 }

                Text {
                    x: 8
                    width: parent.width - 16
                    textFormat: Text.StyledText
                    text: "<b>" + (page.texts.settingsTimezoneLocalNoteTitle || "") + "</b>"
                          + (page.texts.settingsTimezoneLocalNoteDescription || "")
                    color: page.themeMode === TazelWellSurface.Dark
                           || (page.themeMode === TazelWellSurface.InEffect && Theme.dark)
                           ? "#64D2FF" : "#0A84FF"
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }

                Item { width: 1; height: 6 }

                Text {
                    objectName: "zoneRulesRelease"
                    x: 8
                    width: parent.width - 16
                    // Read again with the texts, so a change of language shows at once.
                    text: page.texts, SettingsContext.zoneRulesText()
                    color: Qt.rgba(page.colors.onSurface.r, page.colors.onSurface.g,
                                   page.colors.onSurface.b, 0.7)
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }

                Item { visible: errorCard.visible; width: 1; height: 10 }

                TimezoneDetectionErrorCard {
                    id: errorCard
                    objectName: "detectionError"
                    visible: page.autoDetect && page.failed
                    x: 8
                    width: parent.width - 16
                    themeMode: page.themeMode
                    systemValue: page.failureSystemValue
                    report: () => SettingsContext.reportTimezoneIssue()
                }

                ThumbReachSpacer { width: parent.width }
            }
        }
    }
}
