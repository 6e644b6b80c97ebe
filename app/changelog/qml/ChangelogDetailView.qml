import QtQuick
import Meridale

// "/settings/changelogs/:version": one release note's Markdown, selectable, in a scroll view.
Item {
    id: page
    property var args: undefined
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property alias pageState: pageState

    ChangelogDetailState { id: pageState; args: page.args }
    Component.onCompleted: pageState.start()
    Component.onDestruction: pageState.stop()

    CustomScaffold {
        anchors.fill: parent
        themeMode: page.themeMode
        systemTitle: pageState.title
        appBar: AdaptiveAppBar {
            themeMode: page.themeMode
            title: pageState.title
        }

        ChangelogStatusSwitcher {
            anchors.fill: parent
            status: pageState.status

            LoadingScreen {
                objectName: "loadingView"
                anchors.fill: parent
                visible: pageState.status === "loading"
                themeMode: page.themeMode
            }
            ErrorScreen {
                objectName: "errorView"
                anchors.fill: parent
                visible: pageState.status === "error"
                themeMode: page.themeMode
                error: pageState.error
                retryAction: function() { pageState.retry() }
            }
            Flickable {
                id: scroller
                objectName: "changelogScroller"
                anchors.fill: parent
                visible: pageState.status === "shown"
                contentHeight: note.y + note.height + spacer.height
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                ChangelogMarkdownText {
                    id: note
                    objectName: "changelogBody"
                    x: 16
                    y: 16
                    width: scroller.width - 32
                    themeMode: page.themeMode
                    markdown: pageState.body
                    selectable: true
                }
                ThumbReachSpacer {
                    id: spacer
                    y: note.y + note.height
                    width: scroller.width
                }
            }
        }
    }
}
