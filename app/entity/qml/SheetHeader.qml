import QtQuick
import Meridale

// The head of the entity option sheets: an icon, the title and a 40 px close button that closes
// the sheet without an answer.
Item {
    id: header
    property string icon: ""
    property color iconColor: "#2196F3"
    property string title: ""
    property var colors: Theme.colors
    signal closeRequested()

    implicitHeight: 40
    TazelIcon {
        id: leading
        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
        name: header.icon
        size: 24
        color: header.iconColor
    }
    Text {
        anchors { left: leading.right; leftMargin: 10; right: close.left; verticalCenter: parent.verticalCenter }
        text: header.title
        color: header.colors.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 20
        font.weight: Font.DemiBold
        elide: Text.ElideRight
    }
    TazelIconButton {
        id: close
        objectName: "closeButton"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        width: 40
        height: 40
        padding: 10
        foregroundColor: header.colors.onSurface
        icon: "close"
        tooltip: Localization.names.close || ""
        action: function() { header.closeRequested() }
    }
}
