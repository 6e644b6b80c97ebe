import QtQuick
import Meridale

// A titled group of settings rows: heading and description above a filled, outlined card with a
// 1 px divider between consecutive rows.
Column {
    id: section
    property string heading: ""
    property string description: ""
    default property alias rows: card.rows
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors

    width: parent ? parent.width : 320

    Item {
        objectName: "header"
        visible: section.heading !== "" || section.description !== ""
        width: section.width
        height: visible ? headerColumn.height + 8 : 0
        Column {
            id: headerColumn
            x: 12
            width: parent.width - 24
            Text {
                visible: section.heading !== ""
                width: parent.width
                text: section.heading
                color: section.colors.primaryInk
                font.family: Theme.fontFamily
                font.pixelSize: 11
                font.weight: Font.DemiBold
                // Spaced letters would tear apart a script that joins its letters.
                font.letterSpacing: Localization.joinedScript ? 0 : 1.2
            }
            Item { visible: section.heading !== "" && section.description !== ""; width: 1; height: 4 }
            Text {
                visible: section.description !== ""
                width: parent.width
                text: section.description
                color: Qt.rgba(section.colors.onSurface.r, section.colors.onSurface.g,
                               section.colors.onSurface.b, 0.5)
                font.family: Theme.fontFamily
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }
    }

    Rectangle {
        id: card
        objectName: "card"
        property list<Item> rows
        width: section.width
        height: stack.height
        radius: 12
        color: section.colors.surfaceContainerLow
        border.color: section.colors.surfaceContainer
        border.width: 1
        clip: true

        Column {
            id: stack
            width: parent.width
            Repeater {
                model: card.rows.length
                delegate: Column {
                    id: slot
                    required property int index
                    readonly property Item rowItem: card.rows[index]
                    width: stack.width
                    Rectangle {
                        objectName: "divider"
                        visible: slot.index > 0
                        width: parent.width
                        height: visible ? 1 : 0
                        color: section.colors.surfaceContainer
                    }
                    Item {
                        id: holder
                        width: parent.width
                        height: slot.rowItem ? slot.rowItem.height : 0
                        Component.onCompleted: {
                            if (!slot.rowItem) return
                            slot.rowItem.parent = holder
                            slot.rowItem.width = Qt.binding(() => holder.width)
                        }
                    }
                }
            }
        }
    }
}
