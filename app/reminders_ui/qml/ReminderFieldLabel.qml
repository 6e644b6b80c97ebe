import QtQuick
import Meridale

// The label above a field of the set-reminder sheet.
Text {
    property var colors: Theme.colors
    bottomPadding: 6
    color: colors.onSurface
    font.family: Theme.fontFamily
    font.pixelSize: 13
    font.weight: Font.Medium
}
