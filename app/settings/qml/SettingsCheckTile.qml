import QtQuick
import Meridale

// A check-box row: title, subtitle, the box at the end. A tap (or Space) flips the value and
// reports it through `toggled`; the row itself keeps showing `checked` as its owner binds it.
TazelWell {
    id: tile
    // Its group clips at its edges: the focus ring lies inside the row.
    focusRingGap: -6
    property string title: ""
    property string subtitle: ""
    property bool checked: false
    // False while the value cannot change (the row dims and ignores taps).
    property bool interactive: true
    signal toggled(bool value)
    // A copy of the mode: the well's mode shares its change signal with `color`, which is
    // bound to these colours.
    readonly property int mode: themeMode
    readonly property var colors: mode === TazelWellSurface.Light ? Theme.lightColors
                                  : mode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors

    shape: TazelWellSurface.Rectangle
    radius: 0
    color: "transparent"
    action: interactive ? function() { tile.toggled(!tile.checked) } : null
    opacity: interactive ? 1 : 0.5
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.name: title

    implicitWidth: 320
    // The theme's visual density: 4 pixels a step.
    implicitHeight: Math.max(0, Math.max(48, texts.height + 16) + 4 * Theme.visualDensity)

    Column {
        id: texts
        x: LayoutMirroring.enabled ? 56 : 16
        anchors.verticalCenter: parent.verticalCenter
        width: tile.width - 16 - 56
        Text {
            objectName: "title"
            width: parent.width
            text: tile.title
            color: tile.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Medium
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "subtitle"
            visible: tile.subtitle !== ""
            width: parent.width
            text: tile.subtitle
            color: Qt.rgba(tile.colors.onSurface.r, tile.colors.onSurface.g, tile.colors.onSurface.b, 0.7)
            font.family: Theme.fontFamily
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }

    Rectangle {
        objectName: "box"
        width: 18
        height: 18
        radius: 4
        anchors.verticalCenter: parent.verticalCenter
        x: LayoutMirroring.enabled ? 19 : tile.width - 16 - 19
        color: tile.checked ? tile.colors.primary : "transparent"
        border.width: tile.checked ? 0 : 2
        border.color: tile.colors.onSurfaceVariant
        TazelIcon {
            anchors.centerIn: parent
            visible: tile.checked
            name: "check"
            size: 16
            color: tile.colors.onPrimary
        }
    }
}
