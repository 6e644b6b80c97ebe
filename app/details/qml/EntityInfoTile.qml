import QtQuick
import Meridale

// One fact: a label at the start and a value at the end (on-surface at 70 %), 16 in from both
// edges. `leading` and `value` replace the texts with views of their own.
Item {
    id: tile
    property string label: ""
    property string valueText: ""
    property Component leading: null
    property Component value: null
    property var valueColor: undefined
    property var tileHeight: undefined
    property bool alignTop: false
    property var colors: Theme.colors
    readonly property color faded: Qt.rgba(colors.onSurface.r, colors.onSurface.g, colors.onSurface.b, 0.7)

    implicitWidth: 320
    implicitHeight: tileHeight !== undefined ? tileHeight : Math.max(lead.implicitHeight, end.implicitHeight) + 24

    Loader {
        id: lead
        anchors { left: parent.left; leftMargin: 16; right: end.left; rightMargin: 8 }
        y: tile.alignTop ? (tile.tileHeight !== undefined ? (tile.height - Math.max(height, end.height)) / 2 : 12)
                         : (tile.height - height) / 2
        sourceComponent: tile.leading !== null ? tile.leading : labelText
    }
    Loader {
        id: end
        anchors { right: parent.right; rightMargin: 16 }
        width: Math.min(implicitWidth, tile.width / 2)
        y: tile.alignTop ? lead.y : (tile.height - height) / 2
        sourceComponent: tile.value !== null ? tile.value : valueLabel
    }
    Component {
        id: labelText
        Text {
            horizontalAlignment: Text.AlignLeft
            text: tile.label
            color: tile.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 14
            elide: Text.ElideRight
        }
    }
    Component {
        id: valueLabel
        Text {
            objectName: "value"
            text: tile.valueText
            color: tile.valueColor !== undefined ? tile.valueColor : tile.faded
            font.family: Theme.fontFamily
            font.pixelSize: 14
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideLeft
        }
    }
}
