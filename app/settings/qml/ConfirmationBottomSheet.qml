import QtQuick
import Meridale

// Confirms a destructive action: closes its sheet with true (the action) or false (cancel); a
// sheet dismissed any other way gives none, which callers count as false.
// ConfirmationBottomSheet.show-like use: see SettingsPage.confirm().
Item {
    id: sheetContent
    property BottomSheetRoute sheet
    property string title: ""
    property string message: ""
    property string actionLabel: ""
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors

    function answer(value) {
        if (sheet) sheet.close(value)
    }

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 20 + 16

    Column {
        id: column
        x: 20
        y: 20
        width: parent.width - 40
        Text {
            objectName: "confirmationTitle"
            width: parent.width
            text: sheetContent.title
            color: sheetContent.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 22
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 8 }
        Text {
            objectName: "message"
            width: parent.width
            text: sheetContent.message
            color: Qt.rgba(sheetContent.colors.onSurface.r, sheetContent.colors.onSurface.g,
                           sheetContent.colors.onSurface.b, 0.7)
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 48 }
        PrimaryButton {
            objectName: "confirmButton"
            width: parent.width
            fillWidth: true
            themeMode: sheetContent.themeMode
            text: sheetContent.actionLabel
            foregroundColor: sheetContent.colors.onSurface
            gradientColors: [sheetContent.colors.onError, Qt.lighter(sheetContent.colors.onError, 1.25)]
            hapticFeedback: true
            action: () => sheetContent.answer(true)
        }
        Item { width: 1; height: 12 }
        SecondaryButton {
            objectName: "cancelButton"
            width: parent.width
            fillWidth: true
            themeMode: sheetContent.themeMode
            text: SettingsContext.texts.homeCancelAction || ""
            hapticFeedback: true
            action: () => sheetContent.answer(false)
        }
        PlatformSpacing { otherPlatforms: 24; general: 16 }
    }
}
