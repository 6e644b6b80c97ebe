import QtQuick
import Meridale

// A release note's Markdown body in the notes' style sheet. Links open only over https or mail;
// `selectable` lets the text be selected and copied.
TextEdit {
    id: text
    property string markdown: ""
    property bool selectable: true
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property alias styler: styler

    readOnly: true
    selectByMouse: selectable
    persistentSelection: false
    activeFocusOnPress: selectable
    textFormat: TextEdit.RichText
    wrapMode: TextEdit.Wrap
    color: colors.onSurface
    selectionColor: Qt.rgba(colors.primary.r, colors.primary.g, colors.primary.b, 0.3)
    selectedTextColor: colors.onSurface
    font.family: Theme.fontFamily
    font.pixelSize: 14
    onLinkActivated: function(link) { ChangelogViews.openLink(link) }

    ChangelogMarkdownStyler {
        id: styler
        document: text.textDocument
        markdown: text.markdown
        fontFamily: Theme.fontFamily
        primary: text.colors.primaryInk
        onSurface: text.colors.onSurface
        surface: text.colors.surface
    }
    HoverHandler {
        cursorShape: text.hoveredLink !== "" ? Qt.PointingHandCursor
                     : text.selectable ? Qt.IBeamCursor : Qt.ArrowCursor
    }
}
