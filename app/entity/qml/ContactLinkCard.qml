import QtQuick
import Meridale

// The entity's contact link: with one, its picture and name and an unlink button (reports
// none through `contactChanged`); without one, the import row, which says that contacts can't
// be reached where the platform has no address book.
Item {
    id: card
    // {name, photoUrl} or null
    property var contactLink: null
    property var texts: ({})
    property var colors: Theme.colors
    signal contactChanged(var link)

    implicitWidth: 320
    implicitHeight: contactLink ? linked.implicitHeight : unlinked.height

    Rectangle {
        id: linked
        visible: card.contactLink !== null
        width: parent.width
        implicitHeight: linkedColumn.implicitHeight + 24
        radius: 16
        color: Qt.rgba(card.colors.outline.r, card.colors.outline.g, card.colors.outline.b, 0.1)
        Column {
            id: linkedColumn
            x: 12; y: 12
            width: parent.width - 24
            spacing: 8
            Row {
                spacing: 8
                TazelIcon { name: "contacts"; size: 16; color: card.colors.primaryInk }
                Text { text: card.texts.entityUiContactLabel || ""; color: card.colors.primaryInk; font.family: Theme.fontFamily; font.pixelSize: 13 }
            }
            Item {
                width: parent.width; height: 40
                Rectangle {
                    id: avatar
                    width: 40; height: 40; radius: 20
                    anchors.verticalCenter: parent.verticalCenter
                    color: Qt.rgba(card.colors.onSurface.r, card.colors.onSurface.g, card.colors.onSurface.b, 0.1)
                    TazelIcon { anchors.centerIn: parent; name: "person"; size: 20; color: card.colors.onSurface }
                }
                Text {
                    anchors { left: avatar.right; leftMargin: 12; right: unlink.left; verticalCenter: parent.verticalCenter }
                    text: card.contactLink ? card.contactLink.name : ""
                    color: card.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    elide: Text.ElideRight
                }
                TazelIconButton {
                    id: unlink
                    objectName: "unlinkButton"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    width: 40; height: 40
                    icon: "link_off"
                    foregroundColor: card.colors.error
                    tooltip: card.texts.entityUiUnlinkContactTooltip || ""
                    action: function() { card.contactChanged(null) }
                }
            }
        }
    }
    Rectangle {
        id: unlinked
        visible: card.contactLink === null
        width: parent.width
        height: 48
        radius: 12
        color: Qt.rgba(card.colors.onSurface.r, card.colors.onSurface.g, card.colors.onSurface.b, 0.05)
        Row {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            TazelIcon { name: "contacts_outlined"; size: 20; color: Qt.rgba(card.colors.onSurface.r, card.colors.onSurface.g, card.colors.onSurface.b, 0.85) }
            Text {
                objectName: "importText"
                text: card.texts.entityUiContactsUnavailable || ""
                color: card.colors.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
        }
    }
}
