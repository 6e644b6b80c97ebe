import QtQuick
import Meridale

// The entity's name beside a 40 px disc of its colour at 75 % with its picture or its icon.
Item {
    id: tile
    property string name: ""
    property string photoUrl: ""
    property color discColor: "white"
    property string glyph: ""
    property color iconColor: "black"
    property var colors: Theme.colors

    implicitWidth: 320
    implicitHeight: 64

    Rectangle {
        id: disc
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        width: 40
        height: 40
        radius: 20
        color: tile.discColor
        antialiasing: true
        UniversalImage {
            anchors.fill: parent
            visible: tile.photoUrl !== ""
            source: tile.photoUrl
            circle: true
        }
        Text {
            anchors.centerIn: parent
            visible: tile.photoUrl === ""
            text: tile.glyph
            color: tile.iconColor
            font.family: Theme.iconFontFamily
            font.pixelSize: 16
        }
    }
    Text {
        objectName: "name"
        anchors { left: disc.right; leftMargin: 12; right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        horizontalAlignment: Text.AlignLeft
        text: tile.name
        color: tile.colors.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 16
        elide: Text.ElideRight
    }
}
