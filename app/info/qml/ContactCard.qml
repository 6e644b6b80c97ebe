import QtQuick
import Meridale

// A round, linked picture with a ring in the primary colour: it grows a little under the mouse
// and a little more while pressed; a release on it opens the link.
Item {
    id: card
    property string picture: ""
    // Not shown: the card's accessible name.
    property string name: ""
    // The link's name for InfoContext.openLink.
    property string link: ""
    property real size: 32
    property real ringWidth: 2
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property bool hovered: mouse.containsMouse
    readonly property bool pressed: mouse.pressed && mouse.containsMouse
    readonly property real pictureScale: 1 + (pressed ? 1 : hovered ? 0.5 : 0) / 8

    width: size
    height: size
    Accessible.role: Accessible.Link
    Accessible.name: name

    // Our own drawings are round SVGs; a profile picture comes from the network.
    readonly property bool drawn: picture.startsWith("qrc:") && picture.endsWith(".svg")
    TazelSvg {
        objectName: "drawnPicture"
        visible: card.drawn
        anchors.fill: parent
        source: card.drawn ? card.picture : ""
        scale: card.pictureScale
    }
    UniversalImage {
        objectName: "picture"
        visible: !card.drawn
        anchors.fill: parent
        circle: true
        source: card.drawn ? "" : card.picture
        scale: card.pictureScale
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: card.ringWidth
        border.color: card.colors.primary
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        // Released on the picture: open; dragged off first: nothing.
        onReleased: (event) => { if (containsMouse) InfoContext.openLink(card.link) }
    }
}
