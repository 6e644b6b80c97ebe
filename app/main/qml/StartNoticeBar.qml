import QtQuick
import Meridale

// What the start tells the user once, at the bottom of the window over every page: a damaged
// file was moved aside and what could still be read from it was kept. It stays until dismissed,
// so that the place of the file can be read; empty and hidden otherwise.
Rectangle {
    id: bar
    property string text: AppShell.startNotice
    property string dismissLabel: AppShell.texts.dismiss || ""
    property var dismiss: function() { AppShell.dismissStartNotice() }
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property bool shown: text.length > 0

    visible: shown
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottomMargin: 16
    width: Math.min(560, (parent ? parent.width : 360) - 32)
    height: shown ? column.implicitHeight + 16 : 0
    radius: 8
    color: colors.inverseSurface

    Column {
        id: column
        x: 16
        y: 12
        width: parent.width - 32
        Text {
            objectName: "startNoticeText"
            width: parent.width
            text: bar.text
            textFormat: Text.PlainText
            color: bar.colors.inverseOnSurface
            font.family: Theme.fontFamily
            font.pixelSize: 14
            lineHeight: 1.3
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        }
        TazelTextButton {
            objectName: "startNoticeDismiss"
            anchors.right: parent.right
            text: bar.dismissLabel
            foregroundColor: bar.colors.inversePrimary
            topPadding: 8
            bottomPadding: 4
            action: function() { bar.dismiss() }
        }
    }
}
