import QtQuick
import Meridale
import Gallery

// The details page of a place and of the user's own entity, and the coordinate sheet of a
// location without coordinates.
Rectangle {
    id: gallery
    width: row.width
    height: row.height
    property bool dark: false
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    color: colors.surface

    Row {
        id: row
        spacing: 16
        Item {
            width: 420; height: 900
            EntityDetailsPage { anchors.fill: parent; dark: gallery.dark; args: DetailsSample.placeArgs; myEntity: DetailsSample.me }
            OverlayLayer { anchors.fill: parent }
        }
        Item {
            width: 420; height: 900
            EntityDetailsPage { anchors.fill: parent; dark: gallery.dark; args: DetailsSample.meArgs }
        }
        Rectangle {
            width: 420; height: sheet.implicitHeight
            radius: 16
            color: gallery.colors.surfaceContainerLow
            CoordinateInputDialog { id: sheet; anchors.fill: parent; themeMode: gallery.dark ? TazelWellSurface.Dark : TazelWellSurface.Light; entity: DetailsSample.place }
        }
    }
}
