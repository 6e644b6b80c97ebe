import QtQuick
import QtQuick.Controls
import Meridale

// The search field of the home header: a stadium outline, a search icon, a clear button while
// there is text. A tap enters the search mode; typing ends the reorder mode.
TextField {
    id: field
    property HomeStore store: null
    // Scrolls the page's list back to the top when the field is tapped.
    property var scrollToTop: null
    // Built again in a language chosen meanwhile.
    readonly property var texts: Localization.revision >= 0 ? HomeActions.texts(field) : ({})
    readonly property bool blank: HomeActions.isBlank(text)

    implicitHeight: 40
    // The icon leads and the clear button trails in the reading direction.
    leftPadding: LayoutMirroring.enabled ? (blank ? 12 : 36) : 32
    rightPadding: LayoutMirroring.enabled ? 32 : (blank ? 12 : 36)
    placeholderText: texts.commonSearch
    placeholderTextColor: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.5)
    color: Theme.colors.onSurface
    font.family: Theme.fontFamily
    font.pixelSize: 13
    verticalAlignment: TextInput.AlignVCenter
    focus: false
    Accessible.name: placeholderText
    FocusRing { shown: field.activeFocus; radius: field.height / 2; gap: 1 }
    // Typing from the keyboard (Tab or Ctrl+F there) enters the search as a tap does; Escape leaves it.
    onTextEdited: if (store && !store.showSearchView) store.showSearchView = true
    Keys.onEscapePressed: (event) => {
        if (!store || !store.showSearchView) { event.accepted = false; return }
        field.clear()
        store.showSearchView = false
        field.focus = false
    }

    background: Rectangle {
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: field.activeFocus
                      ? Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.5)
                      : Theme.dark ? Qt.rgba(1, 1, 1, 0.15) : Qt.rgba(0, 0, 0, 0.15)
    }
    TazelIcon {
        x: field.LayoutMirroring.enabled ? field.width - width - 8 : 8
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 18
        color: field.placeholderTextColor
    }
    TazelIconButton {
        visible: !field.blank
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        icon: "clear"
        tooltip: Localization.names.clear || ""
        size: 16
        padding: 4
        action: function() { field.clear() }
    }

    onPressed: {
        if (!store) return
        store.showSearchView = true
        store.isReorderable = false
        if (scrollToTop) scrollToTop()
    }
    onTextChanged: if (store && store.isReorderable) store.isReorderable = false
}
