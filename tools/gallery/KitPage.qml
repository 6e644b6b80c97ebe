import QtQuick
import Meridale
import Gallery

// The kit's buttons enabled, disabled and loading, hovered, pressed and focused (by synthesized
// input), async buttons after a tap, and the kit's own rounded icons, for one of the two themes.
Rectangle {
    id: page
    property bool dark: false
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    readonly property int mode: dark ? TazelWellSurface.Dark : TazelWellSurface.Light
    function noop() {}
    function succeed() { return true }
    function fail() { return false }
    function pending() { return new Promise(function() {}) }

    width: content.width + 32
    height: content.height + 32
    color: colors.surface

    Column {
        id: content
        x: 16
        y: 16
        spacing: 8

        Text {
            text: "Kit"
            color: page.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Row {
            spacing: 8
            TazelTextButton { themeMode: page.mode; text: "Enabled"; action: page.noop }
            TazelTextButton { themeMode: page.mode; text: "Disabled"; icon: "block" }
        }
        Row {
            spacing: 8
            TazelTextButton { themeMode: page.mode; text: "Retry"; icon: "refresh"; action: page.noop
                              backgroundColor: page.colors.surfaceContainerHigh }
            TazelTextButton { themeMode: page.mode; text: "Delete"; action: page.noop
                              foregroundColor: page.colors.onError; backgroundColor: page.colors.error }
            TazelTextButton { themeMode: page.mode; text: "A label too long for its button"; width: 120
                              action: page.noop }
        }
        Row {
            spacing: 8
            TazelIconButton { themeMode: page.mode; icon: "settings"; action: page.noop }
            TazelIconButton { themeMode: page.mode; icon: "close"; action: page.noop }
            TazelIconButton { themeMode: page.mode; icon: "add"; action: page.noop; shape: TazelWellSurface.Circle
                              backgroundColor: page.colors.primaryContainer
                              foregroundColor: page.colors.onPrimaryContainer }
            TazelIconButton { themeMode: page.mode; icon: "delete" }
            TazelIconLoadingButton { themeMode: page.mode; icon: "sync"; action: page.noop }
            TazelIconLoadingButton { themeMode: page.mode; icon: "sync"; loading: true }
        }
        Row {
            spacing: 8
            TazelLoadingButton { themeMode: page.mode; text: "Send"; action: page.noop
                                 backgroundColor: page.colors.surfaceContainerHigh }
            TazelLoadingButton { themeMode: page.mode; text: "Sending"; loading: true; action: page.noop
                                 backgroundColor: page.colors.surfaceContainerHigh }
            TazelWell { themeMode: page.mode; width: 120; height: 48; action: page.noop
                        Text { anchors.centerIn: parent; text: "Plain well"; color: page.colors.onSurface
                               font.family: Theme.fontFamily; font.pixelSize: 14 } }
        }
        Row {
            spacing: 8
            StateSample { interaction: "hovered"; width: childrenRect.width; height: childrenRect.height
                TazelTextButton { themeMode: page.mode; text: "Hovered"; action: page.noop } }
            StateSample { interaction: "pressed"; width: childrenRect.width; height: childrenRect.height
                TazelTextButton { themeMode: page.mode; text: "Pressed"; action: page.noop } }
            StateSample { interaction: "focused"; width: childrenRect.width; height: childrenRect.height
                TazelTextButton { themeMode: page.mode; text: "Focused"; action: page.noop } }
            StateSample { interaction: "hovered"; width: childrenRect.width; height: childrenRect.height
                TazelIconButton { themeMode: page.mode; icon: "settings"; action: page.noop } }
            StateSample { interaction: "pressed"; width: childrenRect.width; height: childrenRect.height
                TazelIconButton { themeMode: page.mode; icon: "settings"; action: page.noop } }
        }
        Row {
            spacing: 8
            TazelAsyncButton { themeMode: page.mode; text: "Save"; operation: page.succeed
                               backgroundColor: page.colors.surfaceContainerHigh }
            StateSample { interaction: "clicked"; width: childrenRect.width; height: childrenRect.height
                TazelAsyncButton { themeMode: page.mode; text: "Saving"; operation: page.pending
                                   backgroundColor: page.colors.surfaceContainerHigh } }
            StateSample { interaction: "clicked"; width: childrenRect.width; height: childrenRect.height
                TazelAsyncButton { themeMode: page.mode; text: "Saved"; operation: page.succeed
                                   backgroundColor: page.colors.surfaceContainerHigh } }
            StateSample { interaction: "clicked"; width: childrenRect.width; height: childrenRect.height
                TazelAsyncButton { themeMode: page.mode; text: "Not saved"; operation: page.fail
                                   backgroundColor: page.colors.surfaceContainerHigh } }
        }
        Row {
            spacing: 12
            Repeater {
                model: ["auto_awesome_rounded", "cloud_off_rounded", "hourglass_bottom_rounded",
                        "now_widgets_rounded", "person_2_rounded", "wb_sunny_outlined"]
                TazelIcon { name: modelData; size: 24; color: page.colors.primary }
            }
        }
    }
}
