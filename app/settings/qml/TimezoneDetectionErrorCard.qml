import QtQuick
import Meridale

// Why automatic detection is not in use, with what the system returned and a way to report it.
Rectangle {
    id: card
    property string systemValue: ""
    property var report: null
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors

    implicitHeight: column.height + 24
    radius: 12
    color: colors.errorContainer
    border.width: 1
    border.color: Qt.rgba(colors.error.r, colors.error.g, colors.error.b, 0.35)

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        Text {
            width: parent.width
            text: SettingsContext.texts.settingsTimezoneAutoDetectErrorTitle || ""
            color: card.colors.onErrorContainer
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 4 }
        Text {
            width: parent.width
            text: SettingsContext.texts.settingsTimezoneAutoDetectErrorDescription || ""
            color: card.colors.onErrorContainer
            font.family: Theme.fontFamily
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        Item { visible: card.systemValue !== ""; width: 1; height: 6 }
        TextEdit {
            objectName: "systemValue"
            visible: card.systemValue !== ""
            width: parent.width
            readOnly: true
            selectByMouse: true
            // Reading the texts makes the line follow a change of language.
            text: SettingsContext.texts ? SettingsContext.systemValueText(card.systemValue) : ""
            color: card.colors.onErrorContainer
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
            wrapMode: TextEdit.Wrap
        }
        Item { width: 1; height: 10 }
        PrimaryButton {
            objectName: "reportButton"
            themeMode: card.themeMode
            icon: "bug_report_outlined"
            text: SettingsContext.texts.settingsTimezoneAutoDetectReportIssue || ""
            gradientColors: [card.colors.error, card.colors.error]
            foregroundColor: card.colors.onError
            action: () => { if (card.report) card.report() }
        }
    }
}
