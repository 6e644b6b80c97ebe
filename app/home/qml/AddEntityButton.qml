import QtQuick
import Meridale

// Opens the add page, with the search text as typed when there is one. Waits (loading) while
// the user's data is still syncing.
SecondaryButton {
    id: add
    property HomeStore store: null
    property var initialSearchText: null
    property bool showLabel: false
    // Built again in a language chosen meanwhile.
    readonly property var texts: Localization.revision >= 0 ? HomeActions.texts(add) : ({})

    icon: "add"
    tooltip: texts.homeAddNewTooltip
    shortcut: "Ctrl+N"
    text: showLabel ? texts.homeAddNewTooltip : ""
    loading: store !== null && store.syncing
    // Before the add page opens, whether the button or the keys asked for it.
    signal adding()
    function addNew() {
        add.adding()
        AppRouter.pushTitle("/create", add.initialSearchText, () => add.texts.homeSystemTitle)
    }
    action: function() { add.addNew() }
}
