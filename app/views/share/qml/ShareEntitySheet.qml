import QtQuick
import Meridale

// The sheet that copies or shares one entity: its passport at the instant of the screen that
// opened it, then copy and share as image or text. It stays open after an action.
Item {
    id: sheet
    property var entity: null
    property TimeControlsStore store: null
    property var colors: Theme.colors
    // The look of its buttons; the theme in effect unless a page shows the sheet in another.
    property int themeMode: TazelWellSurface.InEffect
    // Built again in a language chosen meanwhile.
    readonly property var texts: Localization.revision >= 0 ? EntityPassportUtils.texts(sheet) : ({})
    readonly property string displayName: EntityPassportUtils.displayText(entity)

    implicitWidth: 420
    implicitHeight: Math.min(content.implicitHeight + 32, 760)
    readonly property bool scrollsItself: true

    function showShareFeedback(kind, payload) { feedback.show(kind, payload) }
    function close() { const route = Sheets.routeOf(sheet); if (route) route.close() }

    // A tap outside the controls takes the keyboard focus away.
    TapHandler { onTapped: sheet.forceActiveFocus() }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 32
        clip: true
        Column {
            id: content
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
            ShareSheetHeader {
                themeMode: sheet.themeMode
                width: parent.width
                prefix: sheet.texts.entityShareTitlePrefix
                name: sheet.displayName
                colors: sheet.colors
                onCloseRequested: sheet.close()
            }
            EntityPassportCard {
                objectName: "sheetPassport"
                width: parent.width
                entity: sheet.entity
                givenStore: sheet.store
                showDetails: true
                rounded: true
            }
            ShareOptions {
                themeMode: sheet.themeMode
                width: parent.width
                texts: sheet.texts
                colors: sheet.colors
                copyImage: function() { EntityPassportUtils.onShareCardImage(sheet, sheet.entity, true) }
                copyText: function() { EntityPassportUtils.onShareText(sheet, sheet.entity, true) }
                shareImage: function() { EntityPassportUtils.onShareCardImage(sheet, sheet.entity, false) }
                shareText: function() { EntityPassportUtils.onShareText(sheet, sheet.entity, false) }
            }
        }
    }
    ShareFeedback {
        id: feedback
        anchors.fill: parent
        texts: sheet.texts
        colors: sheet.colors
    }
}
