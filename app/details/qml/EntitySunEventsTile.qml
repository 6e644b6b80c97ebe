import QtQuick
import Meridale

// Sunrise, high noon and sunset, each with its glyph tinted on-surface at 70 % and its time
// today in the place's zone. A builder that gives a component replaces a row's value.
Column {
    id: tile
    property string sunriseText: ""
    property string noonText: ""
    property string sunsetText: ""
    property var texts: ({})
    property var colors: Theme.colors
    property bool fixedHeight: true
    property real dividerHeight: 1
    property var sunriseBuilder: null
    property var noonBuilder: null
    property var sunsetBuilder: null
    readonly property color faded: Qt.rgba(colors.onSurface.r, colors.onSurface.g, colors.onSurface.b, 0.7)
    readonly property var rows: [
        {label: texts.entitySunriseLabel || "", asset: "sunrise", time: sunriseText, builder: sunriseBuilder},
        {label: texts.entityHighNoonLabel || "", asset: "sun", time: noonText, builder: noonBuilder},
        {label: texts.entitySunsetLabel || "", asset: "sunset", time: sunsetText, builder: sunsetBuilder}]

    Repeater {
        model: tile.rows
        delegate: Column {
            required property var modelData
            required property int index
            width: tile.width
            Rectangle {
                visible: index > 0
                width: parent.width
                height: visible ? tile.dividerHeight : 0
                color: Qt.rgba(tile.colors.onSurface.r, tile.colors.onSurface.g, tile.colors.onSurface.b, 0.15)
            }
            EntityInfoTile {
                objectName: "sunEvent_" + modelData.asset
                width: parent.width
                tileHeight: tile.fixedHeight ? 42 : undefined
                colors: tile.colors
                label: modelData.label
                value: {
                    const built = typeof modelData.builder === "function" ? modelData.builder() : null
                    return built ? built : eventRow
                }
                Component {
                    id: eventRow
                    Row {
                        spacing: 8
                        TazelSvg {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            source: "qrc:/assets/vectors/" + modelData.asset + ".svg"
                            colors: ({disc: tile.faded, rays: tile.faded, horizon: tile.faded, arrow: tile.faded})
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.time
                            color: tile.faded
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                        }
                    }
                }
            }
        }
    }
}
