import QtQuick
import QtQuick.Controls.Basic
import Meridale

// A row with a compact drop-down at its end: `options` are {value, label}; picking one sends
// `chosen(value)`.
Item {
    id: row
    property string title: ""
    property string subtitle: ""
    property var options: []
    property var value
    property int themeMode: TazelWellSurface.InEffect
    signal chosen(var value)
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property int selectedIndex: {
        for (let i = 0; i < options.length; ++i) if (options[i].value === value) return i
        return -1
    }

    implicitWidth: 320
    implicitHeight: Math.max(56, texts.height + 16)

    Column {
        id: texts
        x: LayoutMirroring.enabled ? box.width + 24 : 16
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - 16 - box.width - 24
        Text {
            width: parent.width
            text: row.title
            color: row.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Medium
            wrapMode: Text.Wrap
        }
        Text {
            visible: row.subtitle !== ""
            width: parent.width
            text: row.subtitle
            color: Qt.rgba(row.colors.onSurface.r, row.colors.onSurface.g, row.colors.onSurface.b, 0.7)
            font.family: Theme.fontFamily
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }

    ComboBox {
        id: box
        objectName: "dropdown"
        x: LayoutMirroring.enabled ? 16 : row.width - width - 16
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(150, Math.max(90, implicitContentWidth + 40))
        height: 32
        model: row.options
        textRole: "label"
        currentIndex: row.selectedIndex
        font.family: Theme.fontFamily
        font.pixelSize: 12
        onActivated: (index) => row.chosen(row.options[index].value)
        Accessible.name: row.title
        FocusRing { shown: box.visualFocus; radius: 8 }
        background: Rectangle {
            radius: 8
            color: Qt.rgba(row.colors.primary.r, row.colors.primary.g, row.colors.primary.b, 0.08)
        }
        contentItem: Text {
            leftPadding: 10
            rightPadding: 24
            text: box.displayText
            color: row.colors.onSurface
            font: box.font
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        indicator: TazelIcon {
            x: box.mirrored ? 6 : box.width - width - 6
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow_drop_down"
            size: 18
            color: row.colors.onSurfaceVariant
        }
        delegate: ItemDelegate {
            required property var modelData
            required property int index
            width: box.width
            height: 32
            highlighted: box.highlightedIndex === index
            contentItem: Text {
                text: modelData.label
                color: row.colors.onSurface
                font: box.font
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                color: parent.highlighted ? Qt.rgba(row.colors.primary.r, row.colors.primary.g, row.colors.primary.b, 0.12)
                                          : row.colors.surfaceContainerHigh
            }
        }
    }
}
