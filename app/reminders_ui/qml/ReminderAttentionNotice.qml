import QtQuick
import Meridale

// A notice in the tertiary container colour: an information icon, "Attention" and the message.
Rectangle {
    id: notice
    property var colors: Theme.colors
    property string title: ""
    property string message: ""

    implicitHeight: column.implicitHeight + 24
    radius: 16
    color: colors.tertiaryContainer
    border.width: 1
    border.color: colors.surfaceContainer

    TazelIcon {
        x: 16
        y: 12
        name: "info_outline"
        size: 18
        color: notice.colors.tertiary
    }
    Column {
        id: column
        x: 16 + 18 + 12
        y: 12
        width: notice.width - x - 16
        spacing: 2
        Text {
            text: notice.title
            color: notice.colors.onTertiaryContainer
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Medium
        }
        Text {
            width: parent.width
            text: notice.message
            wrapMode: Text.Wrap
            color: notice.colors.onTertiaryContainer
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.Light
        }
    }
}
