import QtQuick
import Meridale

// The entity editor's parts: icon and colour selectors, the tags section, the selection cards
// of the option sheets, the contact import filter, the contact link card and the drop overlay,
// for one of the two themes.
Rectangle {
    id: page
    property bool dark: false
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    readonly property var texts: ({
        entityUiTagHint: "e.g. work", servicesUiContactImported: "Contact imported",
        shellContactDefaultsDescription: "Select what you would like to set as the new value for this person.",
        servicesUiAvatar: "Avatar", homeSortName: "Name", servicesUiContinue: "Continue",
        servicesUiSetAsDefaults: "Set as defaults", entityUiContactLabel: "Contact",
        entityUiContactsUnavailable: "Contacts can't be reached on this device.",
        entityUiUnlinkContactTooltip: "Unlink contact", entityUiAssociationsTitle: "Associations",
        entityUiAssociationsDescription: "Link this entry to different associations to pull in data from other sources."
    })

    width: 1280
    height: column.height + 32
    color: colors.surface

    Row {
        id: column
        x: 16; y: 16
        spacing: 24
        Column {
            width: 380
            spacing: 12
            EntityIconSelector { width: parent.width; colors: page.colors }
            EntityIconSelector { width: parent.width; colors: page.colors; selectedKey: "work"; color: "#FF6347" }
            EntityColorSelector { width: parent.width; colors: page.colors }
            EntityColorSelector { width: parent.width; colors: page.colors; selectedKey: "tomato" }
            TagsSection { width: parent.width; colors: page.colors; texts: page.texts; tags: ["work", "trip"] }
            // Part-way through typing a tag: the counter in the language's digits.
            TagsSection { width: parent.width; colors: page.colors; texts: page.texts; tags: ["work"]
                Component.onCompleted: field.text = "trip-to" }
        }
        Column {
            width: 380
            spacing: 12
            Row {
                spacing: 12
                SelectionCard { width: 110; height: 64; colors: page.colors; selected: true
                    Text { anchors.centerIn: parent; text: "Custom"; color: page.colors.onSurface } }
                SelectionCard { width: 110; height: 64; colors: page.colors
                    Text { anchors.centerIn: parent; text: "Contact"; color: page.colors.onSurface } }
            }
            Rectangle {
                width: parent.width; height: filter.implicitHeight
                color: page.colors.surfaceContainerLow
                ContactImportFilter { id: filter; width: parent.width; colors: page.colors; texts: page.texts
                                      themeMode: page.dark ? TazelWellSurface.Dark : TazelWellSurface.Light
                                      contactLink: ({name: "Ann Lee", photoUrl: ""}) }
            }
            AssociationsView { width: parent.width; colors: page.colors; texts: page.texts
                               contactLink: ({name: "Ann Lee", photoUrl: ""}) }
            ContactLinkCard { width: parent.width; colors: page.colors; texts: page.texts }
        }
        Column {
            width: 400
            spacing: 12
            Row {
                spacing: 12
                EntityPictureAvatar { colors: page.colors }
                EntityPictureAvatar { colors: page.colors; dragging: true }
            }
            DropOverlay { width: 360; height: 200; colors: page.colors; text: "Drop image here to upload" }
        }
    }
}
