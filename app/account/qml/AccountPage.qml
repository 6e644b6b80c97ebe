import QtQuick
import QtQuick.Controls
import Meridale

// The account: photo, name, e-mail and its verification, the linked and linkable sign-in
// methods, the user id and the account's deletion (a prompt to register for an anonymous user).
Item {
    id: page
    readonly property var texts: AccountContext.texts
    readonly property var user: AccountContext.user
    readonly property bool anonymous: user.anonymous === true
    readonly property string email: user.email || ""
    readonly property var linked: user.linked || []
    readonly property var available: user.available || []
    readonly property color faint: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g,
                                           Theme.colors.onSurface.b, 0.7)
    property string unlinkError: ""

    // A settings card whose rows come from a model.
    component TileCard: Rectangle {
        default property alias rows: tiles.data
        width: parent ? parent.width : 320
        height: tiles.height
        radius: 12
        color: Theme.colors.surfaceContainerLow
        border.color: Theme.colors.surfaceContainer
        border.width: 1
        clip: true
        Column { id: tiles; width: parent.width }
    }

    Component.onCompleted: AccountContext.logScreenView()

    Connections {
        target: AccountContext
        function onReauthenticationRequested() { reauthDialog.open() }
    }

    CustomScaffold {
        anchors.fill: parent
        systemTitle: page.texts.settingsAccountTitle || ""
        appBar: AdaptiveAppBar { title: page.texts.settingsAccountTitle || "" }

        Flickable {
            id: scroller
            anchors.fill: parent
            contentHeight: column.height + 32 + 48
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: column
                objectName: "accountColumn"
                y: 16
                width: Math.min(500, scroller.width - 32)
                x: (scroller.width - width) / 2

                TazelUserAvatar {
                    objectName: "avatar"
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 120
                    onMessage: text => snackBar.show(text)
                }

                TazelUserDisplayName { width: column.width }

                Column {
                    width: column.width
                    visible: page.email !== "" && !page.anonymous
                    Item { width: 1; height: 16 }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: page.texts.settingsAboutEmailAction || ""
                        color: Theme.colors.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        font.weight: Font.Medium
                    }
                    Item { width: 1; height: 8 }
                    TextField {
                        objectName: "emailField"
                        width: parent.width
                        readOnly: true
                        text: page.email
                        padding: 20
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        color: page.faint
                        background: Rectangle { radius: 12; color: Theme.colors.surfaceContainerHighest }
                    }
                }

                // Verification banner.
                Column {
                    objectName: "verificationBanner"
                    readonly property int state: AccountContext.verification
                    width: column.width
                    visible: page.email !== "" && !page.anonymous && page.user.verified !== true
                             && state !== AccountContext.Unknown && state !== AccountContext.Dismissed
                             && state !== AccountContext.Verified
                    Item { width: 1; height: 16 }
                    Rectangle {
                        width: parent.width
                        height: bannerColumn.height + 32
                        radius: 16
                        color: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.1)
                        Column {
                            id: bannerColumn
                            x: 16
                            y: 16
                            width: parent.width - 32
                            spacing: 8
                            readonly property int state: AccountContext.verification
                            Row {
                                spacing: 8
                                TazelIcon { name: "warning"; size: 24; color: Theme.colors.primaryInk }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: bannerColumn.state === AccountContext.Sent
                                          ? page.texts.authUiVerificationEmailSent || ""
                                          : page.texts.authUiEmailNotVerified || ""
                                    color: Theme.colors.primaryInk
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 14
                                    font.bold: true
                                }
                            }
                            Text {
                                width: parent.width
                                text: page.texts.settingsAccountVerifyEmailMessage || ""
                                color: Theme.colors.primaryInk
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                                wrapMode: Text.Wrap
                            }
                            TazelTextButton {
                                anchors.left: parent.left
                                visible: bannerColumn.state === AccountContext.Sent
                                text: page.texts.servicesUiDismiss || ""
                                foregroundColor: Theme.colors.primaryInk
                                action: function() { AccountContext.dismissVerification() }
                            }
                            PrimaryButton {
                                anchors.left: parent.left
                                visible: bannerColumn.state !== AccountContext.Sent
                                text: page.texts.authUiResendVerificationEmailAction || ""
                                loading: bannerColumn.state === AccountContext.Sending
                                action: function() { AccountContext.resendVerification() }
                            }
                        }
                    }
                }

                // Linked methods.
                Column {
                    objectName: "linkedSection"
                    width: column.width
                    visible: page.linked.length > 0 && !page.anonymous
                    Item { width: 1; height: 16 }
                    SettingsNavTileSection {
                        width: parent.width
                        heading: page.texts.settingsAccountLinkedMethodsTitle || ""
                        description: page.texts.settingsAccountLinkedMethodsDescription || ""
                    }
                    TileCard {
                        Repeater {
                            model: page.linked
                            SettingsNavTile {
                                required property var modelData
                                objectName: "linked_" + modelData.id
                                width: parent.width
                                title: modelData.label
                                leadingIcon: modelData.icon || ""
                                leadingWidth: 32
                                // The account always keeps one way to sign in.
                                trailingShown: page.linked.length >= 2
                                trailingIcon: "close"
                                tap: page.linked.length >= 2 ? function() {
                                    unlinkDialog.providerId = modelData.id
                                    unlinkDialog.open()
                                } : null
                            }
                        }
                    }
                    Text {
                        objectName: "unlinkError"
                        visible: page.unlinkError !== ""
                        width: parent.width
                        topPadding: 8
                        text: page.unlinkError
                        color: Theme.colors.error
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                    }
                }

                // Linkable methods.
                Column {
                    objectName: "availableSection"
                    width: column.width
                    visible: page.available.length > 0
                    Item { width: 1; height: 16 }
                    SettingsNavTileSection {
                        width: parent.width
                        heading: page.anonymous ? page.texts.settingsAccountRegisterTitle || ""
                                                : page.texts.settingsAccountAddSignInMethodTitle || ""
                        description: page.anonymous ? "" : page.texts.settingsAccountAddSignInMethodDescription || ""
                    }
                    TileCard {
                        Repeater {
                            model: page.available
                            SettingsNavTile {
                                required property var modelData
                                objectName: "available_" + modelData.id
                                width: parent.width
                                title: modelData.label
                                leadingIcon: modelData.icon || ""
                                trailingShown: false
                                tap: function() {
                                    if (modelData.id === "google.com") {
                                        AccountContext.linkGoogle()
                                    } else if (modelData.id === "password") {
                                        // The sign-in page links the address and comes back here.
                                        AppRouter.pushTitle("/sign-in", "linking", () => page.texts.settingsAccountTitle || "")
                                    }
                                }
                            }
                        }
                    }
                    Text {
                        visible: AccountContext.linkError !== ""
                        width: parent.width
                        topPadding: 8
                        text: AccountContext.linkError
                        color: Theme.colors.error
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                    }
                }

                Column {
                    objectName: "ownerSection"
                    width: column.width
                    visible: !page.anonymous
                    Item { width: 1; height: 16 }
                    Rectangle { width: parent.width; height: 1; color: Theme.colors.outlineVariant }
                    Item { width: 1; height: 16 }
                    SettingsNavTileSection {
                        width: parent.width
                        SettingsNavTile {
                            objectName: "copyUserId"
                            title: page.texts.settingsAccountCopyUserIdAction || ""
                            leadingIcon: "person"
                            trailingShown: false
                            tap: function() {
                                if (AccountContext.copyUserId()) snackBar.show(page.texts.settingsAccountUserIdCopied || "")
                            }
                        }
                    }
                    Item { width: 1; height: 16 }
                    Rectangle { width: parent.width; height: 1; color: Theme.colors.outlineVariant }
                    Item { width: 1; height: 16 }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: page.texts.settingsAccountDeleteTitle || ""
                        color: Theme.colors.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                    }
                    Item { width: 1; height: 4 }
                    Text {
                        width: parent.width
                        text: page.texts.settingsAccountDeleteDescription || ""
                        color: page.faint
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        wrapMode: Text.Wrap
                    }
                    Item { width: 1; height: 12 }
                    TazelDeleteAccountButton {
                        objectName: "deleteButton"
                        width: parent.width
                        fillWidth: true
                        // A deletion that ends with the account in place says so.
                        onFinished: outcome => {
                            if (outcome === AccountContext.DeletionFailed) {
                                deletionMessage.message = page.texts.authDeleteAccountNotDeleted || ""
                                deletionMessage.open()
                            } else if (outcome === AccountContext.DeletionUnfinished) {
                                deletionMessage.message = page.texts.authDeleteAccountUnfinished || ""
                                deletionMessage.open()
                            }
                        }
                    }
                }

                Column {
                    objectName: "whyRegister"
                    width: column.width
                    visible: page.anonymous
                    Item { width: 1; height: 24 }
                    Rectangle {
                        width: parent.width
                        height: whyColumn.height + 24
                        radius: 16
                        color: Theme.colors.tertiaryContainer
                        Column {
                            id: whyColumn
                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: 8
                            Text {
                                width: parent.width
                                text: page.texts.settingsAccountWhyRegisterTitle || ""
                                color: Theme.colors.onTertiaryContainer
                                font.family: Theme.fontFamily
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                wrapMode: Text.Wrap
                            }
                            Text {
                                width: parent.width
                                text: page.texts.settingsAccountWhyRegisterDescription || ""
                                color: Theme.colors.onTertiaryContainer
                                opacity: 0.8
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
                ThumbReachSpacer {}
            }
        }
    }

    SettingsSnackBar { id: snackBar }

    AccountMessageDialog {
        id: unlinkDialog
        objectName: "unlinkDialog"
        property string providerId: ""
        title: page.texts.authUiUnlinkProviderTitle || ""
        message: page.texts.authUiUnlinkProviderMessage || ""
        dismissText: page.texts.homeCancelAction || ""
        confirmText: page.texts.authUiUnlinkAction || ""
        onAccepted: {
            page.unlinkError = ""
            AccountContext.unlink(providerId).then(error => page.unlinkError = error || "")
        }
    }

    AccountMessageDialog {
        id: deletionMessage
        objectName: "deletionMessage"
        title: page.texts.settingsAccountDeleteTitle || ""
    }

    TazelReauthenticateDialog {
        id: reauthDialog
        objectName: "reauthDialog"
        forgotPasswordAction: email => AppRouter.pushTitle("/forgot-password", email,
                                                           () => page.texts.settingsAccountTitle || "")
    }
}
