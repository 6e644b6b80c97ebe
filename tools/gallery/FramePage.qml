import QtQuick
import Meridale

// The page frame in one theme: a scaffold with its app bar under the window's caption buttons,
// the caption buttons in both states, the error and loading views, the session-restore banner
// over a page, the start's notice of a damaged file set aside, the loading sheet and the
// account-deletion sheet.
Rectangle {
    id: page
    property bool dark: false
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    readonly property int mode: dark ? TazelWellSurface.Dark : TazelWellSurface.Light
    function noop() {}

    width: row.width
    height: row.height
    color: colors.surface

    Row {
        id: row
        spacing: 2

        // A page as the window shows it: the caption buttons over the scaffold's title strip.
        Column {
            spacing: 2
            Rectangle {
                width: 360
                height: 360
                color: page.colors.surface
                clip: true
                CustomScaffold {
                    anchors.fill: parent
                    themeMode: page.mode
                    appBar: AdaptiveAppBar {
                        themeMode: page.mode
                        title: "Settings"
                        leading: TazelBackButton { themeMode: page.mode }
                        actions: [
                            AppBarButton { themeMode: page.mode; icon: "more_vert"; action: page.noop }
                        ]
                    }
                    Column {
                        x: 16
                        y: 16
                        spacing: 10
                        Repeater {
                            model: ["Appearance", "Language", "Reminders", "Developer options"]
                            Text {
                                text: modelData
                                color: page.colors.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: 15
                            }
                        }
                    }
                }
                WindowButtons {
                    anchors.top: parent.top
                    anchors.right: parent.right
                    themeMode: page.mode
                }
            }
            // Both states of the middle button, and a wide window's centred column.
            Rectangle {
                width: 360
                height: 40
                color: page.colors.surfaceContainer
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 8
                    WindowButton { kind: WindowButtonIcon.Minimize; dark: page.dark }
                    WindowButton { kind: WindowButtonIcon.Restore; dark: page.dark }
                    WindowButton { kind: WindowButtonIcon.Close; dark: page.dark }
                }
            }
            Rectangle {
                width: 360
                height: 296
                color: page.colors.surface
                clip: true
                // 720 wide at half size: wider than 600, so the page is a centred 360 column.
                Item {
                    width: 720
                    height: 592
                    scale: 0.5
                    transformOrigin: Item.TopLeft
                    CustomScaffold {
                        anchors.fill: parent
                        themeMode: page.mode
                        backgroundColor: page.colors.surfaceContainerHighest
                        appBar: AdaptiveAppBar {
                            themeMode: page.mode
                            title: "Changelogs"
                            backgroundColor: page.colors.surface
                        }
                        LoadingScreen { anchors.fill: parent; themeMode: page.mode }
                    }
                }
            }
        }

        Rectangle {
            width: 360
            height: 700
            color: page.colors.surface
            ErrorScreen {
                anchors.fill: parent
                wrapInScaffold: true
                themeMode: page.mode
                error: "Connection refused: the server did not answer."
                backAction: page.noop
                retryAction: page.noop
            }
        }

        Column {
            spacing: 2
            Rectangle {
                width: 360
                height: 300
                color: page.colors.surface
                clip: true
                Column {
                    x: 16
                    y: 120
                    spacing: 8
                    Repeater {
                        model: 3
                        Rectangle {
                            width: 328
                            height: 48
                            radius: 12
                            color: page.colors.surfaceContainerHigh
                        }
                    }
                }
                SessionRestoreBanner {
                    x: 12
                    y: 32 + 16
                    width: parent.width - 24
                    themeMode: page.mode
                }
            }
            Rectangle {
                width: 360
                height: 180
                color: page.colors.surface
                clip: true
                StartNoticeBar {
                    themeMode: page.mode
                    text: "Meridale found boxes.sqlite damaged and moved it to "
                          + "/home/ada/.local/share/Meridale/boxes.sqlite.damaged-1797706747104. "
                          + "Everything that could still be read from it was kept."
                    dismissLabel: "Dismiss"
                    dismiss: page.noop
                }
            }
            Rectangle {
                width: 360
                height: 398
                color: page.colors.surface
                clip: true
                LoadingScreen { anchors.fill: parent; themeMode: page.mode }
                BottomSheetHost {
                    id: loadingHost
                    anchors.fill: parent
                    toolbarHeight: 32
                    themeMode: page.dark ? BottomSheetHost.Dark : BottomSheetHost.Light
                }
            }
        }

        Rectangle {
            width: 360
            height: 700
            color: page.colors.surface
            clip: true
            Text {
                x: 16
                y: 56
                text: "Account"
                color: page.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 22
            }
            BottomSheetHost {
                id: deleteHost
                anchors.fill: parent
                toolbarHeight: 32
                themeMode: page.dark ? BottomSheetHost.Dark : BottomSheetHost.Light
            }
        }
    }

    Component { id: loadingSheet; LoadingBottomSheet {} }
    Component { id: deleteSheet; DeleteAccountConfirmationSheet {} }

    Component.onCompleted: {
        const loading = Sheets.showStupidBottomSheet(loadingHost, loadingSheet,
            {draggable: false, barrierDismissible: false},
            {message: "Linking contact...", themeMode: page.mode})
        if (loading) loading.jumpOpen()
        const confirm = Sheets.showStupidBottomSheet(deleteHost, deleteSheet, {}, {themeMode: page.mode})
        if (confirm) confirm.jumpOpen()
    }
}
