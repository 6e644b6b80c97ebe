import QtQuick
import Meridale

// The call-to-action buttons resting, disabled and loading, the press effects and the frosted
// secondary button, for one of the two themes.
Rectangle {
    id: page
    property bool dark: false
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    readonly property int mode: dark ? TazelButtonFace.Dark : TazelButtonFace.Light
    function noop() {}

    width: content.width + 32
    height: content.height + 32
    color: colors.surface

    Column {
        id: content
        x: 16
        y: 16
        spacing: 8

        Text {
            text: "Call to action"
            color: page.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Row {
            spacing: 8
            PrimaryButton { themeMode: page.mode; text: "Continue"; action: page.noop }
            PrimaryButton { themeMode: page.mode; text: "Saving"; icon: "save"; loading: true; action: page.noop }
            PrimaryButton { themeMode: page.mode; text: "Disabled" }
        }
        Row {
            spacing: 8
            SecondaryButton { themeMode: page.mode; text: "Later"; icon: "schedule"; action: page.noop }
            SecondaryButton { themeMode: page.mode; icon: "close"; tooltip: "Close"; action: page.noop }
            SecondaryButton { themeMode: page.mode; icon: "close"; loading: true; action: page.noop }
            SecondaryButton { themeMode: page.mode; text: "Off" }
        }
        GhostButton {
            themeMode: page.mode; width: 300; text: "Settings"; icon: "chevron_right"; iconAtEnd: true
            fillWidth: true; alignment: Qt.AlignLeft; shape: TazelButtonFace.Rectangle; radius: 0
            action: page.noop
        }
        Row {
            spacing: 8
            LinkButton { themeMode: page.mode; text: "Learn more"; icon: "open_in_new"; iconAtEnd: true; action: page.noop }
            LinkButton { themeMode: page.mode; text: "Disabled link" }
        }
        Item {
            id: frosted
            width: 300
            height: 64
            Row {
                id: stripes
                anchors.fill: parent
                Repeater {
                    model: 10
                    Rectangle { width: 30; height: 64; color: index % 2 ? page.colors.primary : page.colors.tertiary }
                }
            }
            SecondaryButton {
                themeMode: page.mode
                x: 130; y: 12
                icon: "close"; blurBackground: true; backdrop: stripes
                action: page.noop
            }
        }
        Row {
            spacing: 16
            Nudge {
                width: 96; height: 40
                Rectangle { anchors.fill: parent; radius: 12; color: page.colors.secondaryContainer
                            Text { anchors.centerIn: parent; text: "Nudge"; color: page.colors.onSecondaryContainer
                                   font.family: Theme.fontFamily; font.pixelSize: 14 } }
            }
            Pressable {
                width: 96; height: 40
                Rectangle { anchors.fill: parent; radius: 12; color: page.colors.tertiaryContainer
                            Text { anchors.centerIn: parent; text: "Pressable"; color: page.colors.onTertiaryContainer
                                   font.family: Theme.fontFamily; font.pixelSize: 14 } }
            }
        }
    }
}
