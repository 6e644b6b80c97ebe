import QtQuick
import Meridale

// The kit's form field: a filled box in the theme's text-field style with its label, the text,
// an optional item at the end, and the message of its check below it.
Column {
    id: field
    property string label: ""
    property alias text: input.text
    property bool obscured: false
    property bool readOnly: false
    property bool takesInput: true
    property var autofillHints: []
    // The check run by validate(): value → message or "".
    property var validator: null
    property string errorMessage: ""
    // The most the cloud takes: more is refused, typed or pasted, and `limitMessage` says why.
    property int maximumLength: 32767
    property string limitMessage: ""
    property Item trailing: null
    readonly property alias input: input
    readonly property var style: Theme.textField
    readonly property bool mirrored: LayoutMirroring.enabled
    signal submitted(string text)
    signal edited()

    function validate() {
        errorMessage = validator ? (validator(input.text) || "") : ""
        return errorMessage === ""
    }
    function focusInput() { input.forceActiveFocus() }

    spacing: 4
    onTrailingChanged: if (trailing) trailing.parent = trailingSlot

    Rectangle {
        id: box
        width: field.width
        height: 56
        radius: field.style.radius !== undefined ? field.style.radius : 12
        color: field.style.filled ? field.style.fillColor : "transparent"
        border.width: field.errorMessage !== "" || input.activeFocus ? 2 : 1
        border.color: field.errorMessage !== "" ? Theme.colors.error
                      : input.activeFocus ? Theme.colors.primary : Theme.colors.outlineVariant

        Text {
            id: labelText
            x: 16
            width: box.width - 32
            horizontalAlignment: Text.AlignLeft  // mirrored right to left, with the text
            elide: Text.ElideRight
            y: input.text !== "" || input.activeFocus ? 7 : (box.height - height) / 2
            text: field.label
            color: field.errorMessage !== "" ? Theme.colors.error
                   : input.activeFocus ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: input.text !== "" || input.activeFocus ? 12 : 16
        }
        TextInput {
            id: input
            objectName: "input"
            x: field.mirrored ? trailingSlot.x + trailingSlot.width + 4 : 16
            y: 25
            width: field.mirrored ? box.width - 16 - x : trailingSlot.x - x - 4
            height: 24
            clip: true
            enabled: field.takesInput
            activeFocusOnTab: field.takesInput
            readOnly: field.readOnly
            Accessible.role: Accessible.EditableText
            Accessible.name: field.label
            Accessible.description: field.errorMessage
            // No Accessible.passwordEdit: Qt sets it from the echo mode, and set here it
            // drops the field's name.
            echoMode: field.obscured ? TextInput.Password : TextInput.Normal
            inputMethodHints: Qt.ImhNoPredictiveText
            color: Theme.colors.onSurface
            selectionColor: Theme.colors.primary
            font.family: Theme.fontFamily
            font.pixelSize: 16
            verticalAlignment: TextInput.AlignVCenter
            horizontalAlignment: TextInput.AlignLeft
            onAccepted: field.submitted(text)
            maximumLength: field.maximumLength
            onTextEdited: {
                if (field.limitMessage !== "") {
                    if (length >= maximumLength) field.errorMessage = field.limitMessage
                    else if (field.errorMessage === field.limitMessage) field.errorMessage = ""
                }
                field.edited()
            }
        }
        FocusRing { shown: input.activeFocus; radius: box.radius; gap: 1 }
        Item {
            id: trailingSlot
            x: field.mirrored ? 4 : box.width - width - 4
            width: field.trailing ? field.trailing.implicitWidth : 0
            height: box.height
        }
        MouseArea {
            anchors.fill: parent
            anchors.rightMargin: box.width - trailingSlot.x
            enabled: field.takesInput
            cursorShape: Qt.IBeamCursor
            onPressed: mouse => { input.forceActiveFocus(); mouse.accepted = false }
        }
    }
    Text {
        objectName: "errorMessage"
        x: 16
        width: field.width - 32
        horizontalAlignment: Text.AlignLeft
        visible: field.errorMessage !== ""
        text: field.errorMessage
        wrapMode: Text.Wrap
        color: Theme.colors.error
        font.family: Theme.fontFamily
        font.pixelSize: 12
    }
}
