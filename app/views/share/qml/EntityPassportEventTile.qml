import QtQuick
import Meridale

// One daily event: its name at the start; at the end its time today, how long ago it last
// happened and how long until it next does, beside its icon.
Item {
    id: tile
    property string label
    property string icon
    property string time
    property string last
    property string next
    property color color: "black"
    implicitHeight: Math.max(name.implicitHeight, lines.implicitHeight)

    Text {
        id: name
        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
        text: tile.label
        color: tile.color
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    Row {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Column {
            id: lines
            anchors.verticalCenter: parent.verticalCenter
            Text {
                anchors.right: parent.right
                text: tile.time
                color: tile.color
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Text {
                anchors.right: parent.right
                text: tile.last
                color: tile.color
                font.family: Theme.fontFamily
                font.pixelSize: 11
            }
            Text {
                anchors.right: parent.right
                text: tile.next
                color: tile.color
                font.family: Theme.fontFamily
                font.pixelSize: 11
            }
        }
        // Our own glyph ("moon-01", "sunrise", "sun", "sunset"), tinted with the text.
        TazelSvg {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            source: "qrc:/assets/vectors/" + tile.icon + ".svg"
            colors: ({disc: tile.color, rays: tile.color, horizon: tile.color, arrow: tile.color})
        }
    }
}
