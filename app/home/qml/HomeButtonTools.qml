import QtQuick
import Meridale

// The tools of the home header: the sort menu, the reorder toggle (custom order only), the add
// button with its "add_new" sign and the settings button.
Row {
    id: tools
    property HomeStore store: null
    property SignPostOverlay signs: null
    // Clears the page's search text.
    property var clearSearch: null
    property string searchText: ""
    // Built again in a language chosen meanwhile.
    readonly property var texts: Localization.revision >= 0 ? HomeActions.texts(tools) : ({})
    readonly property alias sortMenu: sortMenu
    readonly property alias reorderButton: reorderButton
    spacing: 6

    AnchoredOverlay {
        id: sortMenu
        desiredOverlayWidth: 200
        // Opened from the keyboard (the focus on its button), the menu takes the keys: the order
        // in use first, Up and Down between the orders, Escape closes it; the focus goes back to
        // the button as the menu closes.
        property bool byKeys: false
        function closeMenu(menuClose) {
            if (menuClose) menuClose()
            if (byKeys && anchorItem) anchorItem.well.forceActiveFocus(Qt.OtherFocusReason)
            byKeys = false
        }
        anchor: Component {
            SecondaryButton {
                id: sortButton
                objectName: "homeSortButton"
                icon: "sort"
                tooltip: tools.texts.homeSortTooltip
                action: function() {
                    HomeActions.click()
                    const controller = sortMenu.ensureController()
                    sortMenu.byKeys = sortButton.well.activeFocus
                    if (controller.visible) controller.close()
                    else controller.show()
                }
            }
        }
        content: Component {
            Column {
                id: menu
                objectName: "homeSortMenu"
                property var close: null
                width: 200
                function focusRow(index) {
                    const row = rows.itemAt(Math.max(0, Math.min(rows.count - 1, index)))
                    if (row) row.forceActiveFocus(Qt.TabFocusReason)
                }
                function focusedRow() {
                    for (let i = 0; i < rows.count; ++i)
                        if (rows.itemAt(i).activeFocus) return i
                    return -1
                }
                Keys.onUpPressed: focusRow(focusedRow() - 1)
                Keys.onDownPressed: focusRow(focusedRow() + 1)
                Keys.onEscapePressed: sortMenu.closeMenu(menu.close)
                // The pop-over takes input once it is placed and shown.
                property bool keysTaken: false
                function takeKeys() {
                    if (keysTaken || !sortMenu.byKeys || !enabled) return
                    keysTaken = true
                    focusRow(tools.store ? tools.store.sortBy : 0)
                }
                onEnabledChanged: takeKeys()
                Component.onCompleted: takeKeys()
                Repeater {
                    id: rows
                    model: [tools.texts.homeSortCustom, tools.texts.homeSortName,
                            tools.texts.homeSortLocationName, tools.texts.homeSortTimeFromMe]
                    TazelTextButton {
                        required property int index
                        required property string modelData
                        objectName: "homeSort" + index
                        width: 200
                        text: modelData
                        foregroundColor: Theme.colors.onSurface
                        topPadding: 12
                        bottomPadding: 12
                        action: function() {
                            HomeActions.click()
                            tools.store.sortBy = index
                            if (index !== HomeStore.Custom) tools.store.isReorderable = false
                            sortMenu.closeMenu(menu.close)
                        }
                    }
                }
            }
        }
    }

    SecondaryButton {
        id: reorderButton
        objectName: "homeReorderButton"
        visible: tools.store !== null && tools.store.sortBy === HomeStore.Custom
        icon: "swap_vert"
        tooltip: tools.texts.homeReorderTooltip
        action: tools.store !== null && tools.store.entityCount > 0 ? function() {
            HomeActions.click()
            tools.store.isReorderable = !tools.store.isReorderable
            if (!HomeActions.isBlank(tools.searchText) && tools.clearSearch) tools.clearSearch()
        } : null
    }

    TutorialSignPost {
        id: addSign
        signId: "add_new"
        title: tools.texts.homeAddPersonPlaceTitle
        description: tools.texts.homeAddPersonPlaceDescription
        stadium: true
        bobbing: true
        nextSignIfExecutedHighlight: false
        onDismiss: function() {
            if (tools.signs) {
                tools.signs.dismissQueue()
                if (tools.store && tools.store.entityCount > 0) tools.signs.showSign("slider")
            }
        }
        // Adding retires the sign that shows how, however it was asked for.
        AddEntityButton {
            id: addButton
            store: tools.store
            onAdding: addSign.acted()
        }
    }
    // The window's keys for a new card add from home as the button does (elsewhere the window
    // takes them itself).
    Shortcut {
        sequences: ["Alt+N", "Ctrl+N"]
        enabled: AppRouter.location === "/home"
        onActivated: addButton.addNew()
    }

    SecondaryButton {
        icon: "settings"
        objectName: "homeSettingsButton"
        tooltip: tools.texts.settingsSystemTitle
        shortcut: "Ctrl+,"
        action: function() {
            HomeActions.click()
            AppRouter.pushTitle("/settings", null, () => tools.texts.homeSystemTitle)
        }
    }
}
