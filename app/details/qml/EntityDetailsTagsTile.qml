import QtQuick
import Meridale

// "Tags" with their count ("None" without), then a badge per tag.
Column {
    id: tile
    property var tags: []
    property string countText: ""
    property var texts: ({})
    property var colors: Theme.colors
    readonly property color faded: Qt.rgba(colors.onSurface.r, colors.onSurface.g, colors.onSurface.b, 0.7)

    leftPadding: 16
    rightPadding: 16
    bottomPadding: 12
    topPadding: 12
    spacing: 8

    Item {
        width: tile.width - 32
        height: tagsLabel.implicitHeight
        Text {
            id: tagsLabel
            anchors.left: parent.left
            text: tile.texts.entityTagsLabel || ""
            color: tile.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        Text {
            objectName: "tagCount"
            anchors.right: parent.right
            text: tile.countText
            color: tile.faded
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }
    Flow {
        visible: tile.tags.length > 0
        width: tile.width - 32
        spacing: 6
        Repeater {
            model: tile.tags
            delegate: Rectangle {
                required property string modelData
                width: badge.implicitWidth + 12
                height: badge.implicitHeight + 4
                radius: 4
                color: Qt.rgba(tile.colors.primary.r, tile.colors.primary.g, tile.colors.primary.b, 0.1)
                Text {
                    id: badge
                    anchors.centerIn: parent
                    text: modelData
                    color: tile.faded
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
            }
        }
    }
}
