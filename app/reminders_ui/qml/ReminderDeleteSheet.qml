import QtQuick
import Meridale

// Asks before a reminder is deleted: closes its sheet with true (delete) or false (cancel).
Item {
    id: sheetContent
    property BottomSheetRoute sheet
    property string title: ""
    property string message: ""
    property string confirmLabel: ""
    property string cancelLabel: ""
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    function answer(value) { if (sheet) sheet.close(value) }

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 24 + 16

    Column {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        Text {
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
        Item { width: 1; height: 24 }
        Row {
            width: parent.width
            spacing: 12
            SecondaryButton {
                objectName: "cancelButton"
                width: (parent.width - 12) / 2
                fillWidth: true
                themeMode: sheetContent.themeMode
                text: sheetContent.cancelLabel
                action: function() { sheetContent.answer(false) }
            }
            PrimaryButton {
                objectName: "confirmButton"
                width: (parent.width - 12) / 2
                fillWidth: true
                themeMode: sheetContent.themeMode
                text: sheetContent.confirmLabel
                action: function() { sheetContent.answer(true) }
            }
        }
    }
}
