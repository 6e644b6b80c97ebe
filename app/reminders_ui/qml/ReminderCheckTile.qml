import QtQuick
import Meridale

// A check-box list tile, the box leading: a title and a subtitle; a tap toggles it.
Item {
    id: tile
    property var colors: Theme.colors
    property bool checked: false
    property string title: ""
    property string subtitle: ""
    signal toggled(bool value)
    // The box leads in the reading direction.
    readonly property bool mirrored: LayoutMirroring.enabled

    implicitHeight: Math.max(texts.implicitHeight, 24) + 16
    opacity: enabled ? 1 : 0.5

    Rectangle {
        id: box
        objectName: "checkBox"
        x: tile.mirrored ? tile.width - width - 4 : 4
        y: 10
        width: 20
        height: 20
        radius: 4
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
    Column {
        id: texts
        x: tile.mirrored ? 0 : 40
        y: 8
        width: tile.width - 40
        spacing: 2
        Text {
            width: parent.width
            text: tile.title
            horizontalAlignment: Text.AlignLeft
            color: tile.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 15
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            visible: text !== ""
            text: tile.subtitle
            horizontalAlignment: Text.AlignLeft
            color: tile.colors.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }
    TapHandler {
        enabled: tile.enabled
        onTapped: tile.toggled(!tile.checked)
    }
    KeyTarget {
        role: Accessible.CheckBox
        checkable: true
        checked: tile.checked
        name: tile.title
        description: tile.subtitle
        action: () => tile.toggled(!tile.checked)
    }
}
