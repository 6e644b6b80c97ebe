import QtQuick
import Meridale

// The footer of a passport: the product's mark and name at the start, its web address at the end.
Item {
    id: tile
    property color color: "black"
    property string webAddress
    implicitHeight: 24

    Row {
        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
        spacing: 8
        // The program's icon is the product's logo.
        TazelSvg {
            width: 24
            height: 24
            source: "qrc:/assets/meridale_logo.svg"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Meridale"
            color: tile.color
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }
    Text {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: tile.webAddress
        color: tile.color
        font.family: Theme.fontFamily
        font.pixelSize: 11
    }
}
