import QtQuick
import QtQuick.Controls
import Meridale

// The user's round profile photo: a tap picks a picture (or, with a photo, asks whether to
// replace or remove it), a right click offers paste, change and remove, a dropped picture file
// replaces it. Busy while an upload or removal runs.
Item {
    id: avatar
    property real size: 120
    property color placeholderColor: Qt.rgba(Theme.colors.secondary.r, Theme.colors.secondary.g,
                                             Theme.colors.secondary.b, 0.2)
    property bool dragHover: false
    readonly property var texts: AccountContext.texts
    readonly property alias state: avatarState
    signal message(string text)

    implicitWidth: size
    implicitHeight: size

    TazelUserAvatarState {
        id: avatarState
        onMessage: text => avatar.message(text)
        onFailed: text => { errorDialog.message = text; errorDialog.open() }
    }

    function decide() {
        if (avatarState.busy) return
        if (avatarState.photoUrl === "") avatarState.pickImage(avatar)
        else choiceDialog.open()
    }

    Rectangle {
        id: circle
        anchors.fill: parent
        radius: width / 2
        antialiasing: true
        color: avatar.placeholderColor

        TazelIcon {
            anchors.centerIn: parent
            visible: avatarState.photoUrl === ""
            name: "account_circle"
            size: avatar.size
            color: Theme.colors.secondary
        }
        // Painted inside its circle, so it is round on every scene graph.
        UniversalImage {
            id: photo
            objectName: "photo"
            anchors.fill: parent
            circle: true
            visible: avatarState.photoUrl !== "" && status === UniversalImageSurface.Ready
            source: avatarState.photoUrl
        }
        TazelSpinner {
            anchors.centerIn: parent
            visible: avatarState.photoUrl !== "" && photo.status === UniversalImageSurface.Loading
            width: avatar.size - 32
            height: width
        }
        TazelIcon {
            anchors.centerIn: parent
            visible: avatarState.photoUrl !== "" && photo.status === UniversalImageSurface.Error
            name: "error"
            size: 40
            color: Theme.colors.onError
        }
        // An acceptable file held over the avatar.
        Rectangle {
            objectName: "dropOverlay"
            anchors.fill: parent
            radius: width / 2
            antialiasing: true
            visible: avatar.dragHover
            color: Qt.rgba(0, 0, 0, 0.8)
            Column {
                anchors.centerIn: parent
                spacing: 4
                TazelIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "upload"; size: 30; color: "white" }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: avatar.texts.entityUploadAction || ""
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
            }
        }
        Rectangle {
            objectName: "busyOverlay"
            anchors.fill: parent
            radius: width / 2
            antialiasing: true
            visible: avatarState.busy
            color: Qt.rgba(avatar.placeholderColor.r, avatar.placeholderColor.g,
                           avatar.placeholderColor.b, 0.5)
            TazelSpinner { anchors.centerIn: parent; width: 32; height: 32 }
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: !avatarState.busy
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton) menu.popup()
            else avatar.decide()
        }
    }

    DropArea {
        anchors.fill: parent
        onEntered: drag => {
            const allowed = avatarState.allowDrop(drag.urls, drag.formats, drag.supportedActions)
            drag.accepted = allowed
            avatar.dragHover = allowed
        }
        onExited: avatar.dragHover = false
        onDropped: drop => {
            avatar.dragHover = false
            if (!avatarState.allowDrop(drop.urls, drop.formats, drop.supportedActions)) return
            const data = {}
            for (const format of drop.formats) {
                if (format.startsWith("image/")) data[format] = drop.getDataAsArrayBuffer(format)
            }
            drop.acceptProposedAction()
            avatarState.dropImage(avatar, drop.urls, data)
        }
    }

    Menu {
        id: menu
        MenuItem { text: avatar.texts.entityPasteAction || ""; onTriggered: avatarState.pasteFromClipboard(avatar) }
        MenuItem { text: avatar.texts.authChangePhotoAction || ""; onTriggered: avatarState.pickImage(avatar) }
        MenuSeparator {}
        MenuItem {
            text: avatar.texts.authRemovePhotoAction || ""
            onTriggered: avatarState.removePhoto()
        }
    }

    Popup {
        id: choiceDialog
        modal: true
        dim: true
        anchors.centerIn: Overlay.overlay
        width: Math.min(360, Overlay.overlay ? Overlay.overlay.width - 48 : 360)
        padding: 16
        background: Rectangle { radius: 16; color: Theme.colors.surfaceContainerHigh }
        Column {
            width: parent.width
            spacing: 16
            Text {
                width: parent.width
                text: avatar.texts.authChangeProfilePictureTitle || ""
                color: Theme.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 18
            }
            TazelTextButton {
                width: parent.width
                icon: "upload"
                text: avatar.texts.authUploadFromDevice || ""
                foregroundColor: Theme.colors.onPrimary
                backgroundColor: Theme.colors.primary
                action: function() { choiceDialog.close(); avatarState.pickImage(avatar) }
            }
            TazelTextButton {
                width: parent.width
                icon: "clear"
                text: avatar.texts.authRemoveCurrentPhoto || ""
                foregroundColor: Theme.colors.onSurface
                action: function() { choiceDialog.close(); avatarState.removePhoto() }
            }
        }
    }

    AccountMessageDialog {
        id: errorDialog
        title: avatar.texts.servicesUiError || ""
    }
}
