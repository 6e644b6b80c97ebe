import QtQuick
import Meridale

// One icon by its Material name: a glyph of the icon font, or one of the kit's own drawings for
// the rounded glyphs the font lacks. Any other "_rounded" or "_outlined" name shows the font's
// plain glyph of the same name. A picture's address ("qrc:/...svg", a brand's logo) shows that
// picture in its own colours, but for a one-colour logo's part named "glyph", which takes the
// icon's colour.
Item {
    id: icon
    property string name
    property real size: 24
    property color color: "black"
    readonly property var drawings: ["auto_awesome_rounded", "cloud_off_rounded",
        "hourglass_bottom_rounded", "now_widgets_rounded", "person_2_rounded"]
    readonly property bool picture: name.indexOf("qrc:") === 0
    readonly property bool drawn: picture || drawings.indexOf(name) >= 0

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size

    Text {
        anchors.fill: parent
        visible: !icon.drawn
        text: icon.name.replace(/_(rounded|outlined)$/, "")
        color: icon.color
        font.family: Theme.iconFontFamily
        font.pixelSize: icon.size
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    Loader {
        anchors.fill: parent
        active: icon.drawn
        sourceComponent: icon.picture ? pictureIcon : drawnIcon
    }
    Component {
        id: drawnIcon
        TazelSvg {
            source: "qrc:/kit/icons/" + icon.name + ".svg"
            colors: ({ glyph: icon.color })
        }
    }
    Component {
        id: pictureIcon
        TazelSvg {
            source: icon.name
            colors: ({ glyph: icon.color })
        }
    }
}
