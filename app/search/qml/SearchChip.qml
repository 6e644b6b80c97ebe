import QtQuick
import Meridale

// A small label under a result's clock: an optional icon and a text on a faint pill.
Rectangle {
    id: chip
    property string text
    property string icon: ""
    property color foreground: "white"

    implicitWidth: row.implicitWidth + 10
    implicitHeight: row.implicitHeight + 4
    radius: 6
    color: Qt.rgba(foreground.r, foreground.g, foreground.b, 0.2)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        TazelIcon {
            visible: chip.icon !== ""
            name: chip.icon
            size: 12
            color: chip.foreground
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: chip.text
            color: chip.foreground
            font.family: Theme.fontFamily
            font.pixelSize: 10
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
