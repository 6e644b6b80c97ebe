import QtQuick
import Meridale

// The theme mode: light, dark or the desktop's brightness.
Item {
    id: page
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property var texts: SettingsContext.texts
    readonly property var segments: [
        {icon: "sunny", tooltip: texts.settingsLightMode || "", mode: 0},
        {icon: "nightlight", tooltip: texts.settingsDarkMode || "", mode: 1},
        {icon: "brightness_auto_outlined", tooltip: texts.settingsSystemBrightness || "", mode: 2}]

    Component.onCompleted: SettingsContext.logScreenView("AppearanceSettingsPage", "Appearance Settings")

    CustomScaffold {
        anchors.fill: parent
        themeMode: page.themeMode
        appBar: AdaptiveAppBar {
            themeMode: page.themeMode
            title: page.texts.settingsAppearanceTitle || ""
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

                TazelSettingsTile {
                    width: parent.width
                    themeMode: page.themeMode
                    Item {
                        width: parent.width
                        height: Math.max(labels.height, toggles.height)
                        Column {
                            id: labels
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - toggles.width - 8
                            Text {
                                width: parent.width
                                text: page.texts.settingsBrightnessTitle || ""
                                color: page.colors.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                                font.weight: Font.Medium
                                wrapMode: Text.Wrap
                            }
                            Text {
                                width: parent.width
                                text: page.texts.settingsBrightnessDescription || ""
                                color: Qt.rgba(page.colors.onSurface.r, page.colors.onSurface.g,
                                               page.colors.onSurface.b, 0.7)
                                font.family: Theme.fontFamily
                                font.pixelSize: 12
                                wrapMode: Text.Wrap
                            }
                        }
                        Row {
                            id: toggles
                            objectName: "modeToggles"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            Repeater {
                                model: page.segments
                                delegate: TazelWell {
                                    required property var modelData
                                    readonly property bool selected: SettingsContext.themeMode === modelData.mode
                                    objectName: "mode" + modelData.mode
                                    width: 48
                                    height: 40
                                    themeMode: page.themeMode
                                    shape: TazelWellSurface.Rectangle
                                    radius: 6
                                    tooltip: modelData.tooltip
                                    Accessible.role: Accessible.RadioButton
                                    Accessible.name: modelData.tooltip
                                    Accessible.checkable: true
                                    Accessible.checked: selected
                                    color: selected ? Qt.rgba(page.colors.primary.r, page.colors.primary.g,
                                                              page.colors.primary.b, 0.16)
                                                    : "transparent"
                                    borderColor: page.colors.outlineVariant
                                    borderWidth: 1
                                    action: () => SettingsContext.setThemeMode(modelData.mode)
                                    TazelIcon {
                                        anchors.centerIn: parent
                                        name: modelData.icon
                                        size: 18
                                        color: parent.selected ? page.colors.primaryInk : page.colors.onSurfaceVariant
                                    }
                                }
                            }
                        }
                    }
                }
                ThumbReachSpacer { width: parent.width }
            }
        }
    }
}
