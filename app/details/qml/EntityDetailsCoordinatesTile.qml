import QtQuick
import Meridale

// "Coordinates": the pair while the place has solar events; else "Add" (another entity) or
// "Not set" (the user's own). Pressing it, unless it is the user's own, opens the coordinate sheet.
TazelWell {
    id: tile
    property string coordinatesText: ""
    property bool isMe: false
    property var texts: ({})
    property var colors: Theme.colors
    signal submit()

    implicitWidth: 320
    implicitHeight: 42
    shape: TazelWellSurface.Rectangle
    action: isMe ? null : function() { tile.submit() }
    Accessible.name: (tile.texts.entityCoordinatesLabel || "") + ": "
                     + (tile.coordinatesText !== "" ? tile.coordinatesText
                        : tile.isMe ? (tile.texts.entityNotSet || "") : (tile.texts.entityAddAction || ""))

    EntityInfoTile {
        anchors.fill: parent
        tileHeight: 42
        colors: tile.colors
        label: tile.texts.entityCoordinatesLabel || ""
        value: tile.coordinatesText !== "" ? pair : tile.isMe ? notSet : add
    }
    Component {
        id: pair
        Text {
            objectName: "coordinates"
            text: tile.coordinatesText
            color: Qt.rgba(tile.colors.onSurface.r, tile.colors.onSurface.g, tile.colors.onSurface.b, 0.7)
            font.family: Theme.fontFamily
            font.pixelSize: 14
            horizontalAlignment: Text.AlignRight
        }
    }
    Component {
        id: add
        Row {
            objectName: "addCoordinates"
            spacing: 4
            // Faded where the ink is the primary itself; a darker ink is as faint as still reads.
            readonly property color ink: Qt.colorEqual(tile.colors.primaryInk, tile.colors.primary)
                                         ? Qt.rgba(tile.colors.primary.r, tile.colors.primary.g, tile.colors.primary.b, 0.7)
                                         : tile.colors.primaryInk
            TazelIcon { anchors.verticalCenter: parent.verticalCenter; name: "add"; size: 16; color: parent.ink }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: tile.texts.entityAddAction || ""
                color: parent.ink
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
        }
    }
    Component {
        id: notSet
        Text {
            objectName: "notSet"
            text: tile.texts.entityNotSet || ""
            color: Qt.rgba(tile.colors.onSurface.r, tile.colors.onSurface.g, tile.colors.onSurface.b, 0.5)
            font.family: Theme.fontFamily
            font.pixelSize: 14
            horizontalAlignment: Text.AlignRight
        }
    }
}
