import QtQuick
import Meridale

// The sheet that copies or shares a tag group: the group's passport laid out 460 wide and
// scaled to the height left, then copy and share as image or text.
Item {
    id: sheet
    property var entities: []
    property var tags: []
    property var colors: Theme.colors
    // The look of its buttons; the theme in effect unless a page shows the sheet in another.
    property int themeMode: TazelWellSurface.InEffect
    // Built again in a language chosen meanwhile.
    readonly property var texts: Localization.revision >= 0 ? EntityPassportUtils.texts(sheet) : ({})

    implicitWidth: 420
    implicitHeight: 760
    // The passport is scaled to the height the sheet has.
    readonly property bool scrollsItself: true

    function showShareFeedback(kind, payload) { feedback.show(kind, payload) }
    function close() { const route = Sheets.routeOf(sheet); if (route) route.close() }

    TapHandler { onTapped: sheet.forceActiveFocus() }

    ShareSheetHeader {

        themeMode: sheet.themeMode
        id: header
        x: 16
        y: 16
        width: parent.width - 32
        prefix: sheet.texts.entityUiShare
        colors: sheet.colors
        onCloseRequested: sheet.close()
    }
    Item {
        id: previewArea
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: options.top; margins: 16 }
        BulkEntityTagPassportCard {
            id: preview
            objectName: "sheetGroupPassport"
            width: 460
            entities: sheet.entities
            tags: sheet.tags
            readonly property real fit: height > 0 ? Math.min(previewArea.height / height, previewArea.width / width) : 1
            scale: fit
            anchors.centerIn: parent
        }
    }
    ShareOptions {
        themeMode: sheet.themeMode
        id: options
        x: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: parent.width - 32
        texts: sheet.texts
        colors: sheet.colors
        shareDivider: true
        copyImage: function() { EntityPassportUtils.onShareBulkTagCardImage(sheet, sheet.tags, sheet.entities, true) }
        copyText: function() { EntityPassportUtils.onShareBulkTagEntityText(sheet, sheet.tags, sheet.entities, true) }
        shareImage: function() { EntityPassportUtils.onShareBulkTagCardImage(sheet, sheet.tags, sheet.entities, false) }
        shareText: function() { EntityPassportUtils.onShareBulkTagEntityText(sheet, sheet.tags, sheet.entities, false) }
    }
    ShareFeedback {
        id: feedback
        anchors.fill: parent
        texts: sheet.texts
        colors: sheet.colors
    }
}
