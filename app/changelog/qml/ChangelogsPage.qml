import QtQuick
import Meridale

// "/settings/changelogs": every release note, newest first, following the cloud while shown. A
// row opens the note.
Item {
    id: page
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property alias pageState: pageState
    readonly property var texts: pageState.texts

    ChangelogsPageState { id: pageState }
    Component.onCompleted: pageState.start()
    Component.onDestruction: pageState.stop()

    function open(version) {
        AppRouter.pushTitleNamed("/details", () => page.texts.title, undefined, {version: version})
    }

    CustomScaffold {
        anchors.fill: parent
        themeMode: page.themeMode
        systemTitle: page.texts.title
        appBar: AdaptiveAppBar {
            themeMode: page.themeMode
            title: page.texts.title
        }

        ChangelogStatusSwitcher {
            anchors.fill: parent
            status: pageState.status === "empty" || pageState.status === "list" ? "success" : pageState.status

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
            }
            Column {
                objectName: "emptyView"
                anchors.centerIn: parent
                visible: pageState.status === "empty"
                spacing: 16
                TazelIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "emoji_nature"
                    size: 100
                    color: page.colors.secondary
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: page.texts.empty || ""
                    color: page.colors.secondary
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.Medium
                }
            }
            ListView {
                id: list
                objectName: "changelogList"
                anchors.fill: parent
                visible: pageState.status === "list"
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: pageState.rows
                footer: ThumbReachSpacer { width: list.width }
                delegate: Column {
                    id: row
                    required property var modelData
                    required property int index
                    width: list.width
                    Rectangle {
                        visible: row.index > 0
                        width: parent.width
                        height: 1
                        color: Qt.rgba(page.colors.onSurface.r, page.colors.onSurface.g, page.colors.onSurface.b, 0.12)
                    }
                    TazelWell {
                        objectName: "changelogRow"
                        width: parent.width
                        height: 64
                        themeMode: page.themeMode
                        radius: 0
                        color: "transparent"
                        hoverColor: Qt.rgba(page.colors.onSurface.r, page.colors.onSurface.g, page.colors.onSurface.b, 0.06)
                        action: () => page.open(row.modelData.version)

                        TazelIcon {
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            name: "receipt_long_outlined"
                            size: 18
                            color: page.colors.onSurface
                        }
                        Column {
                            x: 16 + 18 + 16
                            width: parent.width - x - 16
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text {
                                objectName: "rowTitle"
                                width: parent.width
                                text: row.modelData.title
                                color: page.colors.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: 16
                                font.weight: Font.Medium
                                elide: Text.ElideRight
                            }
                            Text {
                                objectName: "rowDate"
                                width: parent.width
                                text: row.modelData.date
                                color: Qt.rgba(page.colors.onSurface.r, page.colors.onSurface.g, page.colors.onSurface.b, 0.8)
                                font.family: Theme.fontFamily
                                font.pixelSize: 12
                            }
                        }
                    }
                }
            }
        }
    }
}
