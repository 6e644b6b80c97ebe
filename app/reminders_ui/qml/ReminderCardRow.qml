import QtQuick
import Meridale

// A labelled row of a reminder card: the label scaled down to fit its 32-pixel column.
Item {
    id: row
    property var colors: Theme.colors
    property string label: ""
    property string value: ""
    property bool bold: false
    // The label leads in the reading direction.
    readonly property bool mirrored: LayoutMirroring.enabled
    readonly property alias labelItem: labelText
    readonly property alias valueItem: valueText

    x: 12
    width: parent ? parent.width - 24 : 0
    implicitHeight: Math.max(valueText.implicitHeight, 18)

    Text {
        id: labelText
        x: row.mirrored ? row.width - width : 0
        width: 32
        horizontalAlignment: Text.AlignLeft
        text: row.label
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 6
        color: row.colors.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    Text {
        id: valueText
        x: row.mirrored ? 0 : 32 + 12
        width: row.width - 32 - 12
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        text: row.value
        color: row.colors.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.weight: row.bold ? Font.DemiBold : Font.Normal
    }
}
