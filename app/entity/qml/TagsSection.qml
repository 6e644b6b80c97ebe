import QtQuick
import QtQuick.Controls
import Meridale

// The tag editor of the entity pages: a field for a new tag (lower case, digits and single
// dashes, at most 30 characters, with a counter and an add button) and below it a chip per tag
// the user uses anywhere or has chosen here, marked when chosen, with a count badge when more
// than one entity holds it. Submitting or tapping a chip toggles the tag and reports the new
// selection through `tagsChanged`.
Column {
    id: section
    property var tags: []
    // The entity being edited; "" on the add page.
    property string entityId: ""
    property var texts: ({})
    property var colors: Theme.colors
    readonly property alias field: field
    readonly property alias sectionState: sectionState
    signal tagsEdited(var tags)

    spacing: 8

    TagsSectionState {
        id: sectionState
        tags: section.tags
        entityId: section.entityId
    }

    function submit() {
        if (field.text === "") return
        section.tagsEdited(sectionState.submitted(field.text))
        field.clear()
    }

    Item {
        width: parent.width
        height: field.height + counter.height + 4

        TextField {
            id: field
            property string lastText: ""
            property int lastCursor: 0
            width: parent.width
            // The tag icon leads and the add button trails in the reading direction.
            leftPadding: LayoutMirroring.enabled ? 44 : 36
            rightPadding: LayoutMirroring.enabled ? 36 : 44
            horizontalAlignment: TextInput.AlignLeft
            placeholderText: section.texts.entityUiTagHint || "e.g. work"
            font.family: Theme.fontFamily
            font.pixelSize: 15
            color: section.colors.onSurface
            placeholderTextColor: Qt.rgba(section.colors.onSurface.r, section.colors.onSurface.g, section.colors.onSurface.b, 0.5)
            background: Rectangle {
                radius: 8
                color: Qt.rgba(section.colors.onSurface.r, section.colors.onSurface.g, section.colors.onSurface.b, 0.06)
                border.color: field.activeFocus ? section.colors.primary : "transparent"
            }
            onTextEdited: {
                const formatted = sectionState.formatEdit(lastText, lastCursor, text, cursorPosition)
                if (formatted.text !== text) {
                    text = formatted.text
                    cursorPosition = formatted.cursor
                }
                lastText = text
                lastCursor = cursorPosition
            }
            onTextChanged: if (text === "") { lastText = ""; lastCursor = 0 }
            onCursorPositionChanged: lastCursor = cursorPosition
            onAccepted: section.submit()

            TazelIcon {
                anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                name: "tag"
                size: 18
                color: section.colors.onSurfaceVariant
            }
            TazelIconButton {
                id: addButton
                objectName: "addTagButton"
                tooltip: Localization.names.addTag || ""
                anchors { right: parent.right; rightMargin: 2; verticalCenter: parent.verticalCenter }
                icon: "add"
                size: 18
                padding: 8
                action: field.text !== "" ? function() { section.submit() } : null
            }
        }
        Text {
            id: counter
            anchors { right: parent.right; top: field.bottom; topMargin: 4 }
            objectName: "tagCounter"
            // In the language's digits, again at each edit and each change of language.
            text: Localization.revision >= 0 ? sectionState.counter(field.text.length) : ""
            color: section.colors.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }

    Flow {
        id: chips
        objectName: "tagChips"
        width: parent.width
        spacing: 8

        Repeater {
            model: sectionState.chips
            // Rows are kept in place as the selection changes: a chip that stays keeps its view
            // and makes its entrance only once.
            delegate: Item {
                id: chip
                required property string tag
                required property int count
                required property bool selected
                objectName: "chip_" + tag
                width: tagChip.implicitWidth
                height: tagChip.implicitHeight
                opacity: 0
                transform: Translate { id: slide; y: 10 }
                Component.onCompleted: appear.start()
                ParallelAnimation {
                    id: appear
                    NumberAnimation { target: chip; property: "opacity"; to: 1; duration: 300; easing.type: Easing.InOutQuart }
                    NumberAnimation { target: slide; property: "y"; to: 0; duration: 300; easing.type: Easing.InOutQuart }
                }
                TagChip {
                    id: tagChip
                    on: section.colors.onSurface
                    tag: chip.tag
                    selected: chip.selected
                    tapAction: function() { section.tagsEdited(sectionState.toggled(chip.tag)) }
                    trailing: chip.count > 1 ? badge : null
                }
                Component {
                    id: badge
                    Rectangle {
                        objectName: "badge"
                        width: Math.max(18, badgeText.implicitWidth + 8)
                        height: 18
                        radius: 9
                        color: Qt.rgba(section.colors.onSurface.r, section.colors.onSurface.g, section.colors.onSurface.b, 0.12)
                        Text {
                            id: badgeText
                            anchors.centerIn: parent
                            text: Localization.revision >= 0 ? sectionState.integer(chip.count) : ""
                            color: section.colors.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: 10
                        }
                    }
                }
            }
        }
    }
}
