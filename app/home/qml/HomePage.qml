import QtQuick
import QtQuick.Controls
import Meridale

// The home screen: a header with the search field and the tools (or cancel while searching), a
// divider, the body (the list, the search results or the empty state), and pinned to the bottom
// the time-control bar above the user's own card.
CustomScaffold {
    id: page
    property HomeStore store: null
    property TimeControlsStore timeControls: null
    property SignPostOverlay signs: null
    // Built again in a language chosen meanwhile.
    readonly property var texts: Localization.revision >= 0 ? HomeActions.texts(page) : ({})
    readonly property bool searching: store !== null && store.showSearchView
    readonly property bool empty: store === null || store.entityCount === 0
    readonly property alias searchField: searchField
    readonly property alias tools: tools
    readonly property alias bottomBar: bottomBar
    readonly property var easeOutQuart: [0.25, 1, 0.5, 1, 1, 1]

    systemTitle: texts.homeSystemTitle
    backgroundColor: "transparent"
    clip: true

    function clearSearch() { searchField.clear() }

    // Ctrl+F: the keyboard to the search field, while home is the page in view.
    Shortcut {
        sequence: "Ctrl+F"
        enabled: page.visible && page.enabled
        onActivated: searchField.forceActiveFocus(Qt.ShortcutFocusReason)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground

        Column {
            id: header
            width: parent.width
            Item { width: 1; height: 8 }
            Row {
                x: 8
                width: parent.width - 16
                spacing: 8
                HomeSearchTextField {
                    id: searchField
                    objectName: "homeSearchField"
                    width: parent.width - 8 - toolsBox.width
                    height: 40
                    anchors.verticalCenter: parent.verticalCenter
                    store: page.store
                    scrollToTop: function() { if (listLoader.item) listLoader.item.scrollToTop() }
                }
                // Tools or cancel, rolled in sideways (right as search opens, left as it closes).
                Item {
                    id: toolsBox
                    width: page.searching ? cancel.implicitWidth : tools.implicitWidth
                    height: 48
                    // Only while they roll: at rest nothing lies outside, and the focus ring of
                    // a button reaches past the box.
                    clip: tools.x !== 0 && tools.x !== -tools.width
                    HomeButtonTools {
                        id: tools
                        x: page.searching ? -width : 0
                        anchors.verticalCenter: parent.verticalCenter
                        store: page.store
                        signs: page.signs
                        searchText: searchField.text
                        clearSearch: page.clearSearch
                        opacity: page.searching ? 0 : 1
                        // Rolled away while searching: out of the Tab order.
                        enabled: !page.searching
                        Behavior on x { NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: page.easeOutQuart } }
                    }
                    SecondaryButton {
                        id: cancel
                        objectName: "searchCancel"
                        x: page.searching ? 0 : toolsBox.width
                        height: 48
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.texts.homeCancelAction
                        hapticFeedback: true
                        visible: x < toolsBox.width
                        Behavior on x { NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: page.easeOutQuart } }
                        action: function() {
                            page.store.showSearchView = false
                            searchField.clear()
                            searchField.focus = false
                            page.forceActiveFocus()
                            page.store.clearSelectedTags()
                        }
                    }
                }
            }
            Item { width: 1; height: 8 }
            // White at 15 % over the dark theme; its light counterpart, black at 15 %, over the light.
            Rectangle { objectName: "headerDivider"; width: parent.width; height: 1; color: Theme.dark ? Qt.rgba(1, 1, 1, 0.15) : Qt.rgba(0, 0, 0, 0.15) }
        }

        Item {
            id: body
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            width: parent.width

            Column {
                objectName: "homeEmptyState"
                visible: page.empty
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 12
                Text {
                    width: parent.width
                    text: page.texts.homeEmptyState
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.5)
                }
                AddEntityButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    store: page.store
                    showLabel: true
                }
            }

            // The list and the search results: a vertical shared-axis switch of 300 ms.
            Loader {
                id: listLoader
                anchors.fill: parent
                active: !page.empty
                opacity: page.searching ? 0 : 1
                visible: opacity > 0
                transform: Translate { y: page.searching ? -30 : 0; Behavior on y { NumberAnimation { duration: 300 } } }
                Behavior on opacity { NumberAnimation { duration: 300 } }
                sourceComponent: HomeListArea {
                    store: page.store
                    timeControls: page.timeControls
                    alwaysShowScrollbars: AppSettings.alwaysShowScrollbars
                }
            }
            Loader {
                id: searchLoader
                anchors.fill: parent
                active: !page.empty && page.searching
                opacity: page.searching ? 1 : 0
                visible: opacity > 0
                transform: Translate { y: page.searching ? 0 : 30; Behavior on y { NumberAnimation { duration: 300 } } }
                Behavior on opacity { NumberAnimation { duration: 300 } }
                sourceComponent: SearchBodyView {
                    objectName: "homeSearchBody"
                    store: page.store
                    timeControls: page.timeControls
                    searchText: searchField.text
                    clearSearch: page.clearSearch
                }
            }
        }

        Column {
            id: bottomBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            TimeControlOverlay {
                width: parent.width
                height: 48
                store: page.timeControls
            }
            TutorialSignPost {
                id: sliderSign
                width: parent.width
                // The own card is a list of one to a screen reader, as the others are a list.
                Accessible.role: Accessible.List
                signId: "slider"
                title: page.texts.homeTimeSliderTitle
                description: page.texts.homeTimeSliderDescription
                addToQueue: false
                MyView {
                    width: sliderSign.width
                    homeStore: page.store
                    store: page.timeControls
                    visible: page.store !== null && page.store.me !== null && page.store.me !== undefined
                }
            }
        }
    }

    // ---- lifecycle ----
    Connections {
        target: AppManager
        // A changed, non-empty list may offer the slider sign, once home is the current route.
        function onEntitiesChanged() {
            if (AppManager.entityCount === 0) return
            Qt.callLater(function() {
                console.log("currentRoute: " + AppRouter.location)
                if (AppRouter.location === "/home" && page.signs) page.signs.showSign("slider")
            })
        }
    }
    Component.onCompleted: {
        HomeActions.screenView("HomePage", "Home")
        Qt.callLater(function() { HomeActions.checkAppVersion() })
    }
}
