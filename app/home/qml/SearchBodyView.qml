import QtQuick
import Meridale

// The home search results, rebuilt on every change of the text: first a group card per tag in
// use that the text finds (a tap filters the home list by that tag and leaves the search), then
// the entities it finds, best first (all of them in stored order for a blank text), then a 180 px spacer.
// When nothing matches: the no-results text and the add button with the text as typed.
Item {
    id: view
    property HomeStore store: null
    property TimeControlsStore timeControls: null
    property string searchText: ""
    // Empties the page's search text.
    property var clearSearch: null
    // Built again in a language chosen meanwhile.
    readonly property var texts: Localization.revision >= 0 ? HomeActions.texts(view) : ({})
    readonly property var matchingTags: store ? (store.liveTags, store.matchingTags(searchText)) : []
    readonly property bool nothing: !HomeActions.isBlank(searchText) && matchingTags.length === 0
                                    && rows.count === 0
    readonly property alias list: listView

    HomeEntitiesModel {
        id: rows
        store: view.store
        searching: true
        searchText: view.searchText
    }

    ListView {
        id: listView
        Accessible.role: Accessible.List
        anchors.fill: parent
        visible: !view.nothing
        clip: true
        topMargin: 4
        model: rows
        header: Column {
            width: listView.width
            Repeater {
                model: view.matchingTags
                // One group card per tag found, fading up from 50 px below when first shown.
                BulkTagEntityCard {
                    id: tagCard
                    required property string modelData
                    objectName: "searchTagCard_" + modelData
                    width: listView.width
                    tags: [modelData]
                    margin: ({left: 10, top: 4, right: 10, bottom: 4})
                    borderRadius: 16
                    homeStore: view.store
                    store: view.timeControls
                    tapAction: function() {
                        view.store.selectTag(modelData)
                        view.store.showSearchView = false
                        if (view.clearSearch) view.clearSearch()
                    }
                    opacity: 0
                    transform: Translate { id: rise; y: 50 }
                    ParallelAnimation {
                        running: true
                        NumberAnimation { target: tagCard; property: "opacity"; to: 1; duration: 350; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 1, 0.5, 1, 1, 1] }
                        NumberAnimation { target: rise; property: "y"; to: 0; duration: 350; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 1, 0.5, 1, 1, 1] }
                    }
                }
            }
        }
        footer: Item { width: listView.width; height: 180 }
        delegate: EntityItemView {
            required property var model
            entity: model.entity
            entityId: model.entityId
            shown: model.shown
            index: view.matchingTags.length + model.index
            list: listView
            store: view.store
            timeControls: view.timeControls
        }
    }

    Column {
        visible: view.nothing
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 8
        Text {
            width: parent.width
            text: view.texts.homeNoSearchResults
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        AddEntityButton {
            anchors.horizontalCenter: parent.horizontalCenter
            store: view.store
            showLabel: true
            initialSearchText: view.searchText
        }
    }
}
