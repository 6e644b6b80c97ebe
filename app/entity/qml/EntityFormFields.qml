import QtQuick
import QtQuick.Controls
import Meridale

// The second half of the add and edit forms: picture and name, (associations), icon, colour
// and tags, over the page's form state.
Column {
    id: fields
    property var formState: null
    property var colors: Theme.colors
    property bool showAssociations: false
    property var contactLink: null
    // The edited entity's id ("" on the add page): its stored tags are counted once.
    property string editedEntityId: ""
    readonly property var texts: formState ? formState.texts : ({})
    signal photoOptionsRequested()
    signal nameOptionsRequested()
    signal contactChanged(var link)

    // The field a user types into first.
    function focusName() { nameField.forceActiveFocus(Qt.OtherFocusReason) }

    spacing: 8

    component Label: Text {
        color: fields.colors.onSurfaceVariant
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }

    Row {
        width: parent.width
        spacing: 16
        Column {
            spacing: 6
            Label { text: fields.texts.entityPictureLabel || "" }
            EntityPictureAvatar {
                objectName: "avatar"
                formState: fields.formState
                colors: fields.colors
                onPhotoOptionsRequested: fields.photoOptionsRequested()
            }
        }
        Column {
            width: parent.width - 80
            spacing: 6
            Label { text: fields.texts.homeSortName || "" }
            TextField {
                id: nameField
                objectName: "nameField"
                width: parent.width
                text: fields.formState ? fields.formState.nameText : ""
                placeholderText: fields.formState ? fields.formState.nameHint : ""
                placeholderTextColor: Qt.rgba(fields.colors.onSurface.r, fields.colors.onSurface.g, fields.colors.onSurface.b, 0.5)
                font.family: Theme.fontFamily
                font.pixelSize: 16
                color: fields.colors.onSurface
                background: Rectangle {
                    radius: 8
                    color: Qt.rgba(fields.colors.onSurface.r, fields.colors.onSurface.g, fields.colors.onSurface.b, 0.06)
                    border.color: nameField.activeFocus ? fields.colors.primary : "transparent"
                }
                // The name options' button trails in the reading direction.
                readonly property real trailingRoom: fields.formState && fields.formState.hasAssociations ? 44 : 8
                leftPadding: LayoutMirroring.enabled ? trailingRoom : 10
                rightPadding: LayoutMirroring.enabled ? 10 : trailingRoom
                horizontalAlignment: TextInput.AlignLeft
                // What the cloud takes: more is refused, typed or pasted, and the note says why.
                maximumLength: fields.texts.nameLimit || 32767
                onTextEdited: if (fields.formState) fields.formState.nameText = text
                TazelIconButton {
                    anchors { right: parent.right; rightMargin: 2; verticalCenter: parent.verticalCenter }
                    visible: fields.formState !== null && fields.formState.hasAssociations
                    icon: "arrow_drop_down"
                    tooltip: Localization.names.nameOptions || ""
                    padding: 8
                    action: function() { nameField.focus = false; fields.nameOptionsRequested() }
                }
            }
            Text {
                objectName: "nameLimitNote"
                width: parent.width
                visible: nameField.length >= nameField.maximumLength
                text: fields.texts.nameLimitReached || ""
                color: fields.colors.error
                font.family: Theme.fontFamily
                font.pixelSize: 12
                wrapMode: Text.WordWrap
            }
        }
    }
    AssociationsView {
        width: parent.width
        visible: fields.showAssociations
        contactLink: fields.contactLink
        texts: fields.texts
        colors: fields.colors
        onContactChanged: function(link) { fields.contactChanged(link) }
    }
    Label { text: fields.texts.entityIconLabel || "" }
    EntityIconSelector {
        width: parent.width
        selectedKey: fields.formState ? fields.formState.selectedIconKey : ""
        color: fields.formState ? fields.formState.iconMarkColor : undefined
        colors: fields.colors
        onChanged: function(key) { if (fields.formState) fields.formState.chooseIcon(key) }
    }
    Label { text: fields.texts.entityColorLabel || "" }
    EntityColorSelector {
        width: parent.width
        selectedKey: fields.formState ? fields.formState.selectedColorKey : ""
        colors: fields.colors
        onChanged: function(key) { if (fields.formState) fields.formState.chooseColor(key) }
    }
    Label { text: fields.texts.entityTagsLabel || "" }
    TagsSection {
        id: tagsSection
        objectName: "tagsSection"
        width: parent.width
        tags: fields.formState ? fields.formState.tags : []
        entityId: fields.editedEntityId
        texts: fields.texts
        colors: fields.colors
        onTagsEdited: function(tags) { if (fields.formState) fields.formState.tags = tags }
    }
    // The page owns the typed tag's text: Save keeps a tag not yet confirmed with Enter.
    Binding {
        when: fields.formState !== null
        target: fields.formState
        property: "tagText"
        value: tagsSection.field.text
    }
}
