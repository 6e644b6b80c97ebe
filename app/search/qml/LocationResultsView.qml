import QtQuick
import Meridale

// The results of the location search as one scrolling list of the state's rows: the prompt,
// "nothing found", the tiles, the "More results" separator, the spinner, "Load more", the
// contact block or the error.
ListView {
    id: list
    property var searchState
    property var colors: Theme.colors
    property int mode: TazelWellSurface.InEffect
    readonly property var texts: searchState ? searchState.texts : ({})

    clip: true
    spacing: 10
    topMargin: 10
    bottomMargin: 10
    model: searchState ? searchState.rows : null
    boundsBehavior: Flickable.StopAtBounds
    Accessible.role: Accessible.List
    Accessible.name: texts.entityUiSearch || ""

    // The first result in the list, as Enter in the search box takes it.
    function chooseFirst() {
        for (let i = 0; i < list.count; ++i) {
            const row = list.itemAtIndex(i)
            if (row && row.rowKind === "result" && row.result) {
                list.searchState.select(row.result, -1)
                return true
            }
        }
        return false
    }

    delegate: Loader {
        id: row
        required property string rowKind
        required property var result
        x: 10
        width: list.width - 20
        sourceComponent: rowKind === "result" ? tileRow
                         : rowKind === "prompt" ? promptRow
                         : rowKind === "nothingFound" ? nothingRow
                         : rowKind === "separator" ? separatorRow
                         : rowKind === "loading" ? loadingRow
                         : rowKind === "loadMore" ? loadMoreRow
                         : rowKind === "contact" ? contactRow
                         : errorRow

        Component {
            id: tileRow
            LocationTileBuilder {
                result: row.result
                colors: list.colors
                mode: list.mode
                texts: list.texts
                onChosen: (result, zoneIndex) => list.searchState.select(result, zoneIndex)
            }
        }
        Component {
            id: promptRow
            Item {
                implicitHeight: Math.max(promptColumn.implicitHeight, list.height - 20)
                Column {
                    id: promptColumn
                    anchors.centerIn: parent
                    width: Math.min(parent.width, 360)
                    spacing: 12
                    TazelIcon { name: "search"; size: 64; color: list.colors.onSurfaceVariant
                                anchors.horizontalCenter: parent.horizontalCenter }
                    Text {
                        width: parent.width
                        text: list.texts.entityUiSearchPrompt || ""
                        color: list.colors.onSurfaceVariant
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
        }
        Component {
            id: nothingRow
            Column {
                spacing: 12
                TazelIcon { name: "search_off"; size: 64; color: list.colors.onSurfaceVariant
                            anchors.horizontalCenter: parent.horizontalCenter }
                ContactBlock {
                    width: parent.width
                    headline: list.texts.entityUiNoLocationsFound || ""
                    searchState: list.searchState
                    colors: list.colors
                    mode: list.mode
                }
            }
        }
        Component {
            id: separatorRow
            Row {
                spacing: 8
                Rectangle { width: (row.width - label.width) / 2 - 8; height: 1; color: list.colors.outlineVariant
                            anchors.verticalCenter: parent.verticalCenter }
                Text {
                    id: label
                    text: list.texts.entityUiMoreResults || ""
                    color: list.colors.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
                Rectangle { width: (row.width - label.width) / 2 - 8; height: 1; color: list.colors.outlineVariant
                            anchors.verticalCenter: parent.verticalCenter }
            }
        }
        Component {
            id: loadingRow
            Column {
                topPadding: 16
                bottomPadding: 16
                spacing: 16
                TazelSpinner { implicitWidth: 32; implicitHeight: 32; strokeWidth: 3
                               color: list.colors.primaryInk
                               anchors.horizontalCenter: parent.horizontalCenter }
                Text {
                    visible: list.searchState && list.searchState.tryingHarder
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: list.texts.entityUiTryingHarder || ""
                    color: list.colors.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
            }
        }
        Component {
            id: loadMoreRow
            Column {
                topPadding: 8
                spacing: 8
                Text {
                    width: parent.width
                    text: list.texts.entityUiMoreResultsPrompt || ""
                    color: list.colors.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                TazelTextButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    themeMode: list.mode
                    text: list.texts.entityUiLoadMore || ""
                    backgroundColor: list.colors.secondaryContainer
                    foregroundColor: list.colors.onSecondaryContainer
                    topPadding: 10
                    bottomPadding: 10
                    action: function() { list.searchState.loadMore() }
                }
            }
        }
        Component {
            id: contactRow
            ContactBlock {
                headline: list.texts.entityUiNeedMoreResults || ""
                searchState: list.searchState
                colors: list.colors
                mode: list.mode
            }
        }
        Component {
            id: errorRow
            Column {
                topPadding: 16
                spacing: 8
                TazelIcon { name: "error_outline"; size: 40; color: list.colors.error
                            anchors.horizontalCenter: parent.horizontalCenter }
                Text {
                    width: parent.width
                    text: list.searchState ? list.searchState.errorMessage : ""
                    color: list.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                TazelTextButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    themeMode: list.mode
                    text: list.texts.entityUiRetry || ""
                    icon: "refresh"
                    backgroundColor: list.colors.surfaceContainerHigh
                    action: function() { list.searchState.retry() }
                }
            }
        }
    }
}
