import QtQuick
import Meridale

// The head of a share sheet: the share icon, the title (a prefix and a bold name) on one line,
// and a round 40 px close button.
Item {
    id: header
    property string prefix: ""
    property string name: ""
    property var colors: Theme.colors
    property int themeMode: TazelWellSurface.InEffect
    signal closeRequested()

    implicitHeight: 40
    TazelIcon {
        id: leading
        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
        name: "share"
        size: 24
        color: header.colors.onSurface
    }
    Row {
        anchors { left: leading.right; leftMargin: 10; right: close.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        Text {
            id: prefixText
            text: header.prefix
            color: header.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 20
        }
        Text {
            objectName: "sheetTitleName"
            width: Math.min(implicitWidth, parent.width - prefixText.width)
            text: header.name
            color: header.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.Bold
            elide: Text.ElideRight
        }
    }
    TazelIconButton {
        id: close
        objectName: "closeButton"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        width: 40
        height: 40
        padding: 10
        themeMode: header.themeMode
        icon: "close"
        tooltip: Localization.names.close || ""
        action: function() { header.closeRequested() }
    }
}
