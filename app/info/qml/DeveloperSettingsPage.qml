import QtQuick
import QtQuick.Controls
import Meridale

// Developer switches and actions: a resizable window, the theme bubble, the URL bar, the demo
// cast (a no-op here), copying the account's id, and clearing all local storage.
Item {
    id: page
    property int themeMode: TazelWellSurface.InEffect
    property var routeState
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property var texts: InfoContext.texts
    readonly property alias clearDialog: clearDialog

    function copyUserId() {
        if (InfoContext.copyUserId()) snackBar.show(page.texts.settingsAccountUserIdCopied || "")
    }

    function confirmClear() {
        if (!InfoContext.clearStorage()) return
        // The dialog, then the page.
        clearDialog.close()
        AppRouter.pop()
    }

    CustomScaffold {
        anchors.fill: parent
        themeMode: page.themeMode
        systemTitle: page.texts.devOptionsSystemTitle || ""
        appBar: AdaptiveAppBar {
            themeMode: page.themeMode
            title: page.texts.devOptionsTitle || ""
        }

        Flickable {
            id: scroller
            anchors.fill: parent
            contentHeight: column.height + 16
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                x: 16
                y: 16
                width: scroller.width - 32

                SettingsNavTileSection {
                    objectName: "optionsSection"
                    themeMode: page.themeMode
                    SettingsCheckTile {
                        objectName: "resizableWindow"
                        themeMode: page.themeMode
                        title: page.texts.devOptionsResizableWindowTitle || ""
                        subtitle: page.texts.devOptionsResizableWindowDescription || ""
                        checked: AppSettings.resizableWindow
                        onToggled: (value) => InfoContext.setResizableWindow(value)
                    }
                    SettingsCheckTile {
                        objectName: "themeBubble"
                        themeMode: page.themeMode
                        title: page.texts.devOptionsThemeBubbleTitle || ""
                        subtitle: page.texts.devOptionsThemeBubbleDescription || ""
                        checked: InfoContext.themeBubble
                        onToggled: (value) => InfoContext.themeBubble = value
                    }
                    SettingsCheckTile {
                        objectName: "showUrlBar"
                        themeMode: page.themeMode
                        title: page.texts.devOptionsShowUrlBarTitle || ""
                        subtitle: page.texts.devOptionsShowUrlBarDescription || ""
                        checked: AppSettings.showUrlBar
                        onToggled: (value) => AppSettings.showUrlBar = value
                    }
                    SettingsCheckTile {
                        objectName: "useFakePeople"
                        themeMode: page.themeMode
                        title: page.texts.devOptionsUseFakePeopleTitle || ""
                        subtitle: page.texts.devOptionsUseFakePeopleDescription || ""
                        // Follows the stored value only: the demo mode does nothing here.
                        checked: InfoContext.useFakePeople
                        onToggled: (value) => InfoContext.setUseFakePeople(value)
                    }
                }

                Item { width: 1; height: 16 }

                SettingsNavTileSection {
                    themeMode: page.themeMode
                    SettingsNavTile {
                        objectName: "copyUserId"
                        themeMode: page.themeMode
                        leadingIcon: "person_2_rounded"
                        trailingShown: false
                        title: page.texts.settingsAccountCopyUserIdAction || ""
                        subtitle: InfoContext.accountId
                        tap: () => page.copyUserId()
                    }
                }

                Item { width: 1; height: 16 }

                PrimaryButton {
                    objectName: "clearStorage"
                    width: parent.width
                    fillWidth: true
                    themeMode: page.themeMode
                    alignment: Qt.AlignLeft
                    icon: "delete_outline"
                    text: page.texts.devOptionsClearStorageAction || ""
                    gradientColors: FrameContext.deleteAccountGradient(page.colors.onError)
                    foregroundColor: page.colors.onSurface
                    radius: 16
                    action: () => clearDialog.open()
                }

                Item { width: 1; height: 16 }
                ThumbReachSpacer { width: parent.width }
            }
        }
    }

    SettingsSnackBar { id: snackBar; objectName: "snackBar"; themeMode: page.themeMode }

    Popup {
        id: clearDialog
        objectName: "clearDialog"
        modal: true
        dim: true
        anchors.centerIn: parent
        width: Math.min(360, parent ? parent.width - 48 : 360)
        padding: 24
        background: Rectangle { radius: 16; color: page.colors.surfaceContainerHigh }

        Column {
            width: parent.width
            spacing: 16
            Text {
                width: parent.width
                text: page.texts.devOptionsClearStorageAction || ""
                color: page.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 22
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                text: page.texts.devOptionsClearStorageConfirmMessage || ""
                color: page.colors.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                TazelTextButton {
                    objectName: "cancelClear"
                    text: page.texts.homeCancelAction || ""
                    action: () => clearDialog.close()
                }
                TazelTextButton {
                    objectName: "confirmClear"
                    text: page.texts.devOptionsClearStorageConfirmAction || ""
                    action: () => page.confirmClear()
                }
            }
        }
    }
}
