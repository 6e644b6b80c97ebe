import QtQuick
import Meridale

// The kit's buttons enabled, disabled and loading, for one of the two themes.
Rectangle {
    id: page
    property bool dark: false
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    readonly property int mode: dark ? TazelWellSurface.Dark : TazelWellSurface.Light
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
    }
}
