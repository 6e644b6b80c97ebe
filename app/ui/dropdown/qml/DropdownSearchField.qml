import QtQuick
import Meridale

// A plain search field for the dropdown's menu, bound to its search controller.
Rectangle {
    id: field
    property DropdownSearchController controller: null
    property string placeholder: ""
    implicitHeight: 40
    color: "transparent"

    TextInput {
        id: input
        objectName: "searchInput"
        activeFocusOnTab: true
        Accessible.role: Accessible.EditableText
        Accessible.name: field.placeholder
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        verticalAlignment: TextInput.AlignVCenter
        horizontalAlignment: TextInput.AlignLeft  // mirrored right to left
        clip: true
        color: Theme.colors.onSurface
        selectionColor: Theme.colors.primary
        font.family: Theme.fontFamily
        font.pixelSize: 14
        text: field.controller ? field.controller.text : ""
        onTextEdited: if (field.controller) field.controller.text = text
    }
    Text {
        anchors.fill: input
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignLeft
        visible: input.text === "" && field.placeholder !== ""
        text: field.placeholder
        color: Theme.colors.onSurfaceVariant
        font: input.font
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.colors.outlineVariant
    }
}
