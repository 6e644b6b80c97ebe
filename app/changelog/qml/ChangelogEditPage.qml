import QtQuick
import Meridale

// The changelog editor: the version (a semantic version, without its "v") and the Markdown body;
// Publish writes the whole note under that version and closes the editor.
Item {
    id: page
    property var args: undefined
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property alias pageState: pageState
    readonly property var texts: pageState.texts
    // Only the view of the current state exists: each announces its own title when made.
    readonly property string view: pageState.loading ? "loading"
                                   : pageState.error !== "" ? "error" : "form"
    readonly property Item form: formLoader.item

    ChangelogEditState {
        id: pageState
        args: page.args
        onPublished: if (AppRouter.canPop()) AppRouter.pop()
    }
    Component.onCompleted: pageState.init()

    function publish() { return pageState.publishChangelog() }

    Loader {
        anchors.fill: parent
        active: page.view === "loading"
        sourceComponent: LoadingScreen {
            objectName: "loadingView"
            wrapInScaffold: true
            themeMode: page.themeMode
        }
    }
    Loader {
        anchors.fill: parent
        active: page.view === "error"
        sourceComponent: ErrorScreen {
            objectName: "errorView"
            wrapInScaffold: true
            themeMode: page.themeMode
            error: pageState.error
            retryAction: function() { pageState.retry() }
            backAction: function() { AppRouter.goNamed("/changelogs") }
        }
    }
    Loader {
        id: formLoader
        anchors.fill: parent
        active: page.view === "form"
        sourceComponent: CustomScaffold {
            objectName: "changelogForm"
            themeMode: page.themeMode
            systemTitle: pageState.systemTitle
            appBar: AdaptiveAppBar {
                themeMode: page.themeMode
                title: pageState.barTitle
                leading: TazelBackButton {
                    themeMode: page.themeMode
                    popTarget: ({routeName: "/changelogs", title: page.texts.changelogsTitle})
                }
                actions: [
                    AppBarButton {
                        objectName: "publishButton"
                        themeMode: page.themeMode
                        icon: "upload_file"
                        tooltip: page.texts.publish || ""
                        action: () => page.publish()
                    }
                ]
            }

            Item {
                anchors.fill: parent
                ChangelogTextField {
                    id: versionField
                    objectName: "versionField"
                    x: 16
                    y: 16
                    width: parent.width - 32
                    themeMode: page.themeMode
                    label: page.texts.versionField || ""
                    prefix: "v"
                    text: pageState.versionText
                    errorMessage: pageState.versionError
                    onEdited: text => pageState.versionText = text
                }
                ChangelogTextField {
                    objectName: "bodyField"
                    x: 16
                    y: versionField.y + versionField.height + 16
                    width: parent.width - 32
                    height: parent.height - y - 16
                    themeMode: page.themeMode
                    multiline: true
                    label: page.texts.bodyField || ""
                    text: pageState.bodyText
                    onEdited: text => pageState.bodyText = text
                }
            }
        }
    }
}
