import QtQuick
import Meridale

// Where the entity's name comes from: a card per source (its links in order, then custom) with
// the name it gives; a tap closes the sheet with that source, the close button with none. The
// names follow the stored entity while the sheet is open.
Item {
    id: content
    property BottomSheetRoute sheet
    property string nameSource: "custom"
    property var entity: null
    property var texts: ({})
    property var colors: Theme.colors
    readonly property var currentEntity: { AppManager.entities; return EntityOptions.current(entity) }
    readonly property var options: EntityOptions.nameOptions(currentEntity, content)

    function answer(value) { if (sheet) sheet.close(value) }

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 48

    MouseArea { anchors.fill: parent; onClicked: content.forceActiveFocus() }
    Column {
        id: column
        x: 24; y: 24
        width: parent.width - 48
        spacing: 16
        SheetHeader {
            width: parent.width
            icon: "person"
            title: content.texts.entityUiNameOptions || ""
            colors: content.colors
            onCloseRequested: content.answer(undefined)
        }
        Text {
            width: parent.width
            text: content.texts.entityUiNameOptionsDescription || ""
            color: content.colors.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Repeater {
            model: content.options
            delegate: SelectionCard {
                required property var modelData
                objectName: "name_" + modelData.source
                width: column.width
                height: 64
                selected: modelData.source === content.nameSource
                colors: content.colors
                onTapped: content.answer(modelData.source)
                Row {
                    anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                    spacing: 12
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: label.implicitWidth + 16
                        height: 24
                        radius: 12
                        color: Qt.rgba(content.colors.primary.r, content.colors.primary.g, content.colors.primary.b, 0.1)
                        Text {
                            id: label
                            anchors.centerIn: parent
                            text: modelData.label
                            color: content.colors.primaryInk
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.name !== "" ? modelData.name
                              : modelData.source === "custom" ? (content.texts.entityUiNameTypeYourOwn || "")
                              : (content.texts.entityUiNameUnknown || "")
                        color: content.colors.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                    }
                }
            }
        }
    }
}
