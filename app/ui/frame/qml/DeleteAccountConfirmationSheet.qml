import QtQuick
import Meridale

// Asks to confirm the account's deletion: closes its sheet with true (confirm) or false
// (cancel); a dismissed sheet gives none.
Item {
    id: sheetContent
    property BottomSheetRoute sheet
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors

    function answer(value) {
        if (sheet) sheet.close(value)
    }

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 24 + 8

    Column {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        Text {
            width: parent.width
            text: FrameContext.texts.authDeleteAccountTitle || ""
            color: sheetContent.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 22
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 8 }
        Text {
            width: parent.width
            text: FrameContext.texts.authDeleteAccountQuestion || ""
            color: Qt.rgba(sheetContent.colors.onSurface.r, sheetContent.colors.onSurface.g,
                           sheetContent.colors.onSurface.b, 0.7)
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 12 }
        Text {
            width: parent.width
            text: FrameContext.texts.authDeleteAccountWarning || ""
            color: sheetContent.colors.error
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 32 }
        PrimaryButton {
            objectName: "confirmButton"
            width: parent.width
            fillWidth: true
            themeMode: sheetContent.themeMode
            text: FrameContext.texts.authDeleteAccountConfirm || ""
            foregroundColor: sheetContent.colors.onSurface
            gradientColors: FrameContext.deleteAccountGradient(sheetContent.colors.onError)
            hapticFeedback: true
            action: () => sheetContent.answer(true)
        }
        Item { width: 1; height: 12 }
        SecondaryButton {
            objectName: "cancelButton"
            width: parent.width
            fillWidth: true
            themeMode: sheetContent.themeMode
            text: FrameContext.texts.commonCancel || ""
            hapticFeedback: true
            action: () => sheetContent.answer(false)
        }
        PlatformSpacing { otherPlatforms: 24; general: 24 }
    }
}
