import QtQuick
import Meridale

// A card of a settings page: at most 600 wide, radius 24, the surface-container colour at 70 %,
// after a 6 px gap. Children stack in a column inside the padding.
Item {
    id: tile
    default property alias content: column.data
    property real padding: 16
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors

    implicitWidth: 600
    implicitHeight: 6 + card.height

    Rectangle {
        id: card
        y: 6
        width: Math.min(600, tile.width)
        anchors.horizontalCenter: parent.horizontalCenter
        height: column.implicitHeight + 2 * tile.padding
        radius: 24
        color: Qt.rgba(tile.colors.surfaceContainer.r, tile.colors.surfaceContainer.g,
                       tile.colors.surfaceContainer.b, 0.7)
        clip: true
        Column {
            id: column
            x: tile.padding
            y: tile.padding
            width: parent.width - 2 * tile.padding
        }
    }
}
