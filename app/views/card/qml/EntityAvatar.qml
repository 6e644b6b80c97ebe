import QtQuick
import Meridale

// An entity's round picture, `size` being its radius: its photo on a faint white disc, or its
// icon (in black or white, whichever reads) on a disc shading from its colour lightened 30 % to
// the colour at 75 %. A thin white ring frames both: the disc item paints it over the photo,
// which lies beneath it.
AvatarDisc {
    id: avatar
    property real size: 16
    property string photoUrl: ""
    readonly property bool hasPhoto: photoUrl !== ""

    width: size * 2
    height: size * 2
    disc: !hasPhoto
    glyphFamily: Theme.iconFontFamily
    glyphSize: size

    // Most entities have no photo: its items are made only for one.
    Loader {
        z: -1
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
}
