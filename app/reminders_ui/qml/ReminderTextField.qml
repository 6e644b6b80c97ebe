import QtQuick
import Meridale

// A field of the set-reminder sheet: one line, or one to three lines when `multiline`, with a
// hint while empty. `edited` follows the user's typing only.
Rectangle {
    id: field
    property var colors: Theme.colors
    property string hint: ""
    property bool multiline: false
    property alias text: input.text
    // The most the cloud takes (0: no bound): more is refused, typed or pasted, and
    // `limitMessage` says why under the field.
    property int maxLength: 0
    property string limitMessage: ""
    readonly property bool atLimit: maxLength > 0 && input.length >= maxLength
    signal edited()
    signal accepted()
    function focusField() { input.forceActiveFocus() }

    readonly property real lineHeight: input.font.pixelSize * 1.4
    implicitHeight: (multiline ? Math.min(Math.max(input.contentHeight, lineHeight), lineHeight * 3)
                               : lineHeight) + 24
    // Below the box, outside its height: the sheet's layout keeps its place.
    Text {
        objectName: "limitNote"
        anchors { left: parent.left; right: parent.right; top: parent.bottom; topMargin: 2 }
        visible: field.atLimit && field.limitMessage !== ""
        text: field.limitMessage
        color: field.colors.error
        font.family: Theme.fontFamily
        font.pixelSize: 12
        wrapMode: Text.WordWrap
    }
    radius: 8
    color: colors.surfaceContainerHigh
    border.width: input.activeFocus ? 2 : 0
    border.color: colors.primary

    Flickable {
        id: scroller
        anchors { fill: parent; leftMargin: 12; rightMargin: 12; topMargin: 12; bottomMargin: 12 }
        contentHeight: input.contentHeight
        clip: true
        interactive: field.multiline
        TextEdit {
            id: input
            width: scroller.width
            activeFocusOnTab: true
            Accessible.role: Accessible.EditableText
            Accessible.name: field.hint
            wrapMode: field.multiline ? TextEdit.Wrap : TextEdit.NoWrap
            color: field.colors.onSurface
            selectionColor: field.colors.primary
            font.family: Theme.fontFamily
            font.pixelSize: 15
            onTextChanged: {
                // A TextEdit has no maximum of its own: what went past it just now goes again.
                if (field.maxLength > 0 && length > field.maxLength) {
                    const excess = length - field.maxLength
                    if (!activeFocus || cursorPosition < excess) remove(field.maxLength, length)
                    else remove(cursorPosition - excess, cursorPosition)
                    return
                }
                if (activeFocus) field.edited()
            }
            // Tab moves on, as in every other field; it types no tab character.
            Keys.onTabPressed: (event) => { event.accepted = true; nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason) }
            Keys.onBacktabPressed: (event) => { event.accepted = true; nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason) }
            Keys.onReturnPressed: (event) => {
                if (field.multiline) { event.accepted = false; return }
                field.accepted()
            }
        }
    }
    FocusRing { shown: input.activeFocus; radius: field.radius; gap: 1 }
    Text {
        anchors { left: parent.left; leftMargin: 12; top: parent.top; topMargin: 12 }
        visible: input.text.length === 0
        text: field.hint
        color: Qt.rgba(field.colors.onSurface.r, field.colors.onSurface.g, field.colors.onSurface.b, 0.5)
        font: input.font
    }
}
