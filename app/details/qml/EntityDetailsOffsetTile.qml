import QtQuick
import Meridale

// "Offset from" a reference zone the user picks from every zone of the database ("UTC" by
// default): one preference for every details page, so every open tile follows a change at once.
Item {
    id: tile
    property var entity: null
    property var texts: ({})
    property var colors: Theme.colors
    // Bumped by the page on each minute, so the offset follows daylight-time changes.
    property int revision: 0
    readonly property string stored: AppSettings.detailsReferenceTimezone
    readonly property string referenceName: DetailsFacts.referenceName(stored)
    readonly property var offset: { revision; return DetailsFacts.offsetFromReference(entity, stored) }
    readonly property alias dropdown: dropdown

    implicitWidth: 320
    implicitHeight: 42

    function onReferenceSelected(name) { AppSettings.detailsReferenceTimezone = name }

    // Laid out like an EntityInfoTile: the phrase with the dropdown where the language puts the
    // zone ("Offset from UTC", "UTC से अंतर") at the start, the offset at the end.
    Text {
        id: label
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        text: tile.texts.entityOffsetFromBefore !== undefined ? tile.texts.entityOffsetFromBefore
                                                               : tile.texts.entityOffsetFromLabel || ""
        color: tile.colors.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    Text {
        id: after
        objectName: "offsetLabelAfter"
        anchors { left: dropdown.right; leftMargin: text !== "" ? 8 : 0; verticalCenter: parent.verticalCenter }
        text: tile.texts.entityOffsetFromAfter || ""
        color: tile.colors.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    Text {
        id: value
        objectName: "offset"
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        text: tile.offset.text || ""
        color: tile.offset.sign > 0 ? "#69F0AE" : tile.offset.sign < 0 ? "#FF5252" : Qt.rgba(tile.colors.onSurface.r, tile.colors.onSurface.g, tile.colors.onSurface.b, 0.7)
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }

    CustomDropdownButton {
        id: dropdown
        objectName: "referenceDropdown"
        anchors { left: label.right; leftMargin: label.text !== "" ? 8 : 0; verticalCenter: parent.verticalCenter }
        items: DetailsFacts.referenceTimezones
        value: tile.referenceName
        textOf: function(item) { return item === undefined || item === null ? "" : String(item).replace(/_/g, " ") }
        searchMatchFn: function(item, query) { return DetailsFacts.matchReferenceTimezone(item, query) }
        searchField: Component { DropdownSearchField { placeholder: tile.texts.entitySearchTimezonesHint || "" } }
        selectedItemColor: tile.colors.primary
        selectedItemTextColor: tile.colors.onPrimary
        textColor: tile.colors.onSurface
        menuColor: tile.colors.surfaceContainer !== undefined ? tile.colors.surfaceContainer : tile.colors.surface
        menuBorderColor: Qt.rgba(tile.colors.onSurface.r, tile.colors.onSurface.g, tile.colors.onSurface.b, 0.07)
        menuBorderWidth: 1
        menuRadius: 12
        radius: 8
        onChanged: (value) => { if (value !== undefined && value !== null && value !== tile.referenceName) tile.onReferenceSelected(value) }
        onMenuToggled: (open) => { if (!open) searchController.text = "" }

        // The chip: the reference's last part on the primary colour at 8 %.
        Rectangle {
            objectName: "referenceChip"
            width: chipRow.implicitWidth + 13
            height: chipRow.implicitHeight + 6
            radius: 8
            color: Qt.rgba(tile.colors.primary.r, tile.colors.primary.g, tile.colors.primary.b, 0.08)
            Row {
                id: chipRow
                x: 8
                y: 3
                spacing: 2
                Text {
                    objectName: "referenceName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, Math.max(40, tile.width - label.implicitWidth - after.implicitWidth - value.implicitWidth - 90))
                    text: DetailsFacts.referenceDisplayName(tile.referenceName)
                    color: tile.colors.primaryInk
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                }
                TazelIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "keyboard_arrow_down"
                    size: 16
                    // Faded where the ink is the primary itself; a darker ink is as faint as still
                    // reads.
                    color: Qt.colorEqual(tile.colors.primaryInk, tile.colors.primary)
                           ? Qt.rgba(tile.colors.primary.r, tile.colors.primary.g, tile.colors.primary.b, 0.7)
                           : tile.colors.primaryInk
                }
            }
        }
    }
}
