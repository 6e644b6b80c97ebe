import QtQuick
import QtQuick.Controls
import Meridale

// The name of the user's own entity, saved by the button at the field's end or by Enter; the
// button fades in while the text differs from the stored name.
Column {
    id: editor
    readonly property var texts: AccountContext.texts
    readonly property alias state: nameState
    width: parent ? parent.width : 320

    TazelUserDisplayNameState { id: nameState }

    Item { width: 1; height: 16 }
    Text {
        width: editor.width
        horizontalAlignment: Text.AlignLeft
        text: editor.texts.homeSortName || ""
        color: Theme.colors.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 16
        font.weight: Font.Medium
    }
    Item { width: 1; height: 8 }
    TextField {
        id: field
        objectName: "nameField"
        width: editor.width
        text: nameState.text
        placeholderText: editor.texts.authNameHint || ""
        // The save button trails in the reading direction; the text keeps clear of it.
        leftPadding: LayoutMirroring.enabled ? 20 + saveButton.width + 4 : 20
        rightPadding: LayoutMirroring.enabled ? 20 : 20 + saveButton.width + 4
        horizontalAlignment: TextInput.AlignLeft
        topPadding: 20
        bottomPadding: 20
        font.family: Theme.fontFamily
        font.pixelSize: 16
        color: Theme.colors.onSurface
        background: Rectangle {
            radius: 12
            color: Theme.colors.surfaceContainerHighest
            border.width: field.activeFocus ? 2 : 0
            border.color: Theme.colors.primary
        }
        maximumLength: editor.texts.nameLimit || 32767
        onTextEdited: nameState.text = text
        onAccepted: nameState.finishEditing()
        Connections {
            target: nameState
            function onChanged() { if (field.text !== nameState.text) field.text = nameState.text }
        }

        TazelIconLoadingButton {
            id: saveButton
            objectName: "saveButton"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            icon: nameState.editing ? "save" : "edit"
            tooltip: (nameState.editing ? Localization.names.save : Localization.names.edit) || ""
            loading: nameState.loading
            foregroundColor: Theme.colors.onPrimary
            backgroundColor: Theme.colors.primary
            enabled: nameState.editing
            opacity: nameState.editing ? 1 : 0
            action: nameState.editing ? function() { nameState.finishEditing() } : null
            Behavior on opacity { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
        }
    }
    Text {
        objectName: "nameLimitNote"
        width: editor.width
        topPadding: 4
        visible: field.length >= field.maximumLength
        text: editor.texts.nameLimitReached || ""
        color: Theme.colors.error
        font.family: Theme.fontFamily
        font.pixelSize: 12
        wrapMode: Text.WordWrap
    }
}
