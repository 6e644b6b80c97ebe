import QtQuick
import QtQuick.Controls
import Meridale

// The add and edit pages' round picture (radius 24): the colour's gradient, the picture the
// photo source gives, the icon (a camera without one). A click opens the photo options; a
// secondary click offers Paste and Upload; one picture file dragged over darkens it with an
// upload icon and is uploaded when dropped.
Item {
    id: avatar
    property var formState: null
    property var colors: Theme.colors
    property bool dragging: false
    signal photoOptionsRequested()

    implicitWidth: 48
    implicitHeight: 48

    // A focus stop: Enter or Space opens the photo options, the menu key or Shift+F10 the menu.
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: avatar.formState ? avatar.formState.texts.entityPictureLabel || "" : ""
    Accessible.focusable: true
    Accessible.onPressAction: avatar.photoOptionsRequested()
    Keys.onPressed: function(event) {
        const plain = (event.modifiers & ~Qt.KeypadModifier) === Qt.NoModifier
        if (plain && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)) {
            if (!event.isAutoRepeat) avatar.photoOptionsRequested()
            event.accepted = true
        } else if ((plain && event.key === Qt.Key_Menu)
                   || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
            menu.popup(avatar, 0, avatar.height)
            event.accepted = true
        }
    }
    FocusRing { radius: 24 }

    readonly property bool hasColor: avatar.formState !== null && avatar.formState.avatarHasColor
    // The colours it is drawn in are a dark theme's (a page may show another theme than the
    // one in effect).
    readonly property bool darkTheme: avatar.colors.surface.hslLightness < 0.5
    // Without a colour, on-surface over on-surface would hide the camera (a black disc over the
    // light theme, a blank white one over the dark): a light on-surface tint for the disc and
    // the camera at 60 % of on-surface keep it visible in both.
    readonly property color plain: Qt.rgba(avatar.colors.onSurface.r, avatar.colors.onSurface.g, avatar.colors.onSurface.b, 0.12)

    Rectangle {
        objectName: "disc"
        anchors.fill: parent
        radius: width / 2
        antialiasing: true
        gradient: Gradient {
            GradientStop { position: 0; color: avatar.hasColor ? avatar.formState.avatarTop : avatar.plain }
            GradientStop { position: 1; color: avatar.hasColor ? avatar.formState.avatarBottom : avatar.plain }
        }
    }
    // Painted inside its circle, so it is round on every scene graph.
    UniversalImage {
        id: picture
        objectName: "picture"
        anchors.fill: parent
        circle: true
        visible: source !== ""
        source: avatar.formState ? avatar.formState.avatarPhotoUrl : ""
    }
    TazelIcon {
        objectName: "avatarIcon"
        anchors.centerIn: parent
        name: avatar.formState ? avatar.formState.avatarIcon : "photo_camera"
        size: 20
        color: avatar.formState && avatar.formState.avatarIconColor !== undefined ? avatar.formState.avatarIconColor
               : Qt.rgba(avatar.colors.onSurface.r, avatar.colors.onSurface.g, avatar.colors.onSurface.b, 0.6)
    }
    Rectangle {
        objectName: "dragOverlay"
        anchors.fill: parent
        radius: width / 2
        antialiasing: true
        visible: avatar.dragging
        color: Qt.rgba(0, 0, 0, 0.8)
        // On black: the dark theme's on-secondary-container is light, the light theme's is not.
        TazelIcon { anchors.centerIn: parent; name: "upload"; size: 20; color: avatar.darkTheme ? avatar.colors.onSecondaryContainer : Theme.darkColors.onSecondaryContainer }
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: function(mouse) {
            if (mouse.button === Qt.RightButton) menu.popup()
            else avatar.photoOptionsRequested()
        }
    }
    Menu {
        id: menu
        objectName: "pictureMenu"
        MenuItem {
            text: avatar.formState ? avatar.formState.texts.entityPasteAction : ""
            onTriggered: if (avatar.formState) avatar.formState.pasteFromClipboard(avatar)
        }
        MenuItem {
            text: avatar.formState ? avatar.formState.texts.entityUploadAction : ""
            onTriggered: if (avatar.formState) avatar.formState.pickImage(avatar)
        }
    }
    DropArea {
        anchors.fill: parent
        onEntered: function(drag) {
            const ok = avatar.formState !== null && avatar.formState.allowDrop(drag.urls, drag.formats, drag.supportedActions)
            drag.accepted = ok
            if (ok) avatar.dragging = true
        }
        onExited: avatar.dragging = false
        onDropped: function(drop) {
            avatar.dragging = false
            if (!avatar.formState) return
            drop.acceptProposedAction()
            const data = {}
            for (const format of drop.formats)
                if (format.startsWith("image/")) data[format] = drop.getDataAsArrayBuffer(format)
            const urls = drop.urls
            Qt.callLater(function() { avatar.formState.dropImage(avatar, urls, data) })
        }
    }
}
