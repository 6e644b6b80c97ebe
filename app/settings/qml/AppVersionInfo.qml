import QtQuick
import Meridale

// "MERIDALE v1.2.3" (or "Checking...", "Unavailable") and the rights notice.
Column {
    id: info
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property color faint: Qt.rgba(colors.onSurface.r, colors.onSurface.g,
                                           colors.onSurface.b, 0.5)
    spacing: 4

    Component.onCompleted: SettingsContext.requestPackageInfo()

    Text {
        objectName: "version"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: SettingsContext.versionFooter
        color: info.faint
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: Font.DemiBold
        font.letterSpacing: Localization.joinedScript ? 0 : 1
    }
    Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: SettingsContext.texts.settingsCopyrightFooter || ""
        color: info.faint
        font.family: Theme.fontFamily
        font.pixelSize: 11
    }
}
