import QtQuick
import Meridale

// One glyph of the Material icon font, by its name.
Text {
    property string name
    property real size: 24
    text: name
    font.family: Theme.iconFontFamily
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
