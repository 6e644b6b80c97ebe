import QtQuick
import Meridale

// The edit page's associations: title, description and the contact link card.
Column {
    id: view
    property var contactLink: null
    property var texts: ({})
    property var colors: Theme.colors
    signal contactChanged(var link)
    spacing: 4
    Text { text: view.texts.entityUiAssociationsTitle || ""; color: view.colors.onSurface; font.family: Theme.fontFamily; font.pixelSize: 16; font.weight: Font.DemiBold }
    Text {
        width: parent.width
        text: view.texts.entityUiAssociationsDescription || ""
        color: Qt.rgba(view.colors.onSurface.r, view.colors.onSurface.g, view.colors.onSurface.b, 0.5)
        font.family: Theme.fontFamily
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 4 }
    ContactLinkCard {
        width: parent.width
        contactLink: view.contactLink
        texts: view.texts
        colors: view.colors
        onContactChanged: function(link) { view.contactChanged(link) }
    }
}
