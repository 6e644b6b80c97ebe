import QtQuick
import Meridale

// An entity's round picture, `size` being its radius: its photo on a faint white disc, or its
// icon (in black or white, whichever reads) on a disc shading from its colour lightened 30 % to
// the colour at 75 %. A thin white ring frames both.
Item {
    id: avatar
    property real size: 16
    property string photoUrl: ""
    property string glyph: ""
    property color iconColor: "black"
    property color discTop: "white"
    property color discBottom: "#bfffffff"
    readonly property bool hasPhoto: photoUrl !== ""

    width: size * 2
    height: size * 2

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        antialiasing: true
        visible: !avatar.hasPhoto
        border.color: "white"
        border.width: 0.5
        gradient: Gradient {
            GradientStop { position: 0; color: avatar.discTop }
            GradientStop { position: 1; color: avatar.discBottom }
        }
    }
    Text {
        anchors.centerIn: parent
        visible: !avatar.hasPhoto
        text: avatar.glyph
        color: avatar.iconColor
        font.family: Theme.iconFontFamily
        font.pixelSize: avatar.size
    }
    // Most entities have no photo: its items are made only for one.
    Loader {
        anchors.fill: parent
        active: avatar.hasPhoto
        sourceComponent: Item {
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                antialiasing: true
                color: Qt.rgba(1, 1, 1, 0.25)
            }
            UniversalImage {
                anchors.fill: parent
                source: avatar.photoUrl
                cacheWidth: 4 * Math.floor(avatar.size)
                circle: true
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        antialiasing: true
        color: "transparent"
        border.color: "white"
        border.width: 0.5
    }
}
