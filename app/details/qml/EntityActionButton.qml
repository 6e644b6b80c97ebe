import QtQuick
import Meridale

// One row of the details page's actions: a full-width pressable row with a 16 px icon and its
// label, both in `color` when given.
TazelWell {
    id: button
    // Its group clips at its edges: the focus ring lies inside the row.
    focusRingGap: -6
    property string icon: ""
    property string label: ""
    Accessible.name: label
    property var color: undefined
    property var colors: Theme.colors
    property var tapAction: null
    readonly property color ink: color !== undefined ? color : colors.onSurface

    implicitWidth: 320
    implicitHeight: 44
    shape: TazelWellSurface.Rectangle
    action: tapAction
    tooltip: ""

    TazelIcon {
        id: glyph
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        name: button.icon
        size: 16
        color: button.ink
    }
    Text {
        anchors { left: glyph.right; leftMargin: 16; right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        horizontalAlignment: Text.AlignLeft
        text: button.label
        color: button.ink
        font.family: Theme.fontFamily
        font.pixelSize: 14
        elide: Text.ElideRight
    }
}
