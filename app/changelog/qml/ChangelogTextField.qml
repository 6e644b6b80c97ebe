import QtQuick
import Meridale

// A field of the changelog editor: a filled box with its label above the text, an optional
// prefix, one line or many (then it fills its height and scrolls), and its check's message below.
Item {
    id: field
    property string label: ""
    property string prefix: ""
    property bool multiline: false
    property string text: ""
    property string errorMessage: ""
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property var style: Theme.textField
    readonly property Item input: multiline ? area : line
    readonly property bool focused: input.activeFocus
    signal edited(string text)

    implicitHeight: multiline ? 160 : box.height + (message.visible ? message.height + 4 : 0)

    Rectangle {
        id: box
        width: field.width
        height: field.multiline ? field.height - (message.visible ? message.height + 4 : 0) : 56
        radius: field.style.radius !== undefined ? field.style.radius : 12
        color: field.style.filled ? field.style.fillColor : "transparent"
        border.width: field.errorMessage !== "" || field.focused ? 2 : 1
        border.color: field.errorMessage !== "" ? field.colors.error
                      : field.focused ? field.colors.primary : field.colors.outlineVariant

        Text {
            id: labelText
            x: 16
            y: 7
            text: field.label
            color: field.errorMessage !== "" ? field.colors.error
                   : field.focused ? field.colors.primary : field.colors.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
        Text {
            id: prefixText
            objectName: "prefix"
            x: 16
            y: 25
            height: 24
            visible: field.prefix !== ""
            text: field.prefix
            color: field.colors.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 16
            verticalAlignment: Text.AlignVCenter
        }
        TextInput {
            id: line
            objectName: "input"
            visible: !field.multiline
            activeFocusOnTab: visible
            Accessible.role: Accessible.EditableText
            Accessible.name: field.label
            x: prefixText.visible ? prefixText.x + prefixText.implicitWidth + 2 : 16
            y: 25
            width: box.width - x - 16
            height: 24
            clip: true
            text: field.text
            color: field.colors.onSurface
            selectionColor: field.colors.primary
            selectByMouse: true
            font.family: Theme.fontFamily
            font.pixelSize: 16
            verticalAlignment: TextInput.AlignVCenter
            onTextEdited: field.edited(text)
        }
        Flickable {
            id: scroller
            visible: field.multiline
            x: 16
            y: 25
            width: box.width - 32
            height: box.height - y - 12
            contentHeight: area.contentHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            TextEdit {
                id: area
                objectName: "area"
                activeFocusOnTab: field.multiline
                Accessible.role: Accessible.EditableText
                Accessible.name: field.label
                width: scroller.width
                height: Math.max(scroller.height, contentHeight)
                text: field.text
                wrapMode: TextEdit.Wrap
                color: field.colors.onSurface
                selectionColor: field.colors.primary
                selectByMouse: true
                font.family: Theme.fontFamily
                font.pixelSize: 15
                onTextChanged: if (text !== field.text) field.edited(text)
                onCursorRectangleChanged: {
                    if (cursorRectangle.y < scroller.contentY) scroller.contentY = cursorRectangle.y
                    else if (cursorRectangle.y + cursorRectangle.height > scroller.contentY + scroller.height)
                        scroller.contentY = cursorRectangle.y + cursorRectangle.height - scroller.height
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.IBeamCursor
            onPressed: mouse => { field.input.forceActiveFocus(); mouse.accepted = false }
        }
    }
    Text {
        id: message
        objectName: "errorMessage"
        x: 16
        y: box.height + 4
        width: field.width - 32
        visible: field.errorMessage !== ""
        text: field.errorMessage
        wrapMode: Text.Wrap
        color: field.colors.error
        font.family: Theme.fontFamily
        font.pixelSize: 12
    }
}
