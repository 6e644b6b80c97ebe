import QtQuick
import Meridale

// The loading sheet's content: a spinner over the message. It closes itself once the operation
// is done (see showLoadingBottomSheet); until then nothing can close it.
Item {
    id: sheetContent
    property BottomSheetRoute sheet
    property string message
    property QtObject operation: null
    readonly property bool canPop: operation !== null && operation.done
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors

    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight + 48

    Column {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 16
        TazelSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 36
            strokeWidth: 4
            color: sheetContent.colors.primaryInk
        }
        Text {
            width: parent.width
            text: sheetContent.message
            color: sheetContent.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
