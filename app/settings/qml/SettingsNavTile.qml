import QtQuick
import Meridale

// A row of a settings page: leading icon, title (with an optional badge), subtitle, trailing
// view (a chevron unless given), an optional footer. Pressable only with a tap action.
TazelWell {
    id: row
    // Its group clips at its edges: the focus ring lies inside the row.
    focusRingGap: -6
    property string title: ""
    property string subtitle: ""
    property string badge: ""
    property string footer: ""
    property string leadingIcon: ""
    property bool leadingShown: true
    property real leadingWidth: 24
    property bool trailingShown: true
    // Shown instead of the chevron.
    property Component trailing: null
    property string trailingIcon: "chevron_right"
    property bool roundedTop: false
    property bool roundedBottom: false
    property real paddingStart: 12
    property real paddingEnd: 12
    property real paddingTop: 10
    property real paddingBottom: 10
    property var tap: null
    // A copy of the mode: the well's mode shares its change signal with `color`, which is
    // bound to these colours.
    readonly property int mode: themeMode
    readonly property var colors: mode === TazelWellSurface.Light ? Theme.lightColors
                                  : mode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property color faint: Qt.rgba(colors.onSurface.r, colors.onSurface.g,
                                           colors.onSurface.b, 0.5)

    action: tap
    shape: TazelWellSurface.Rectangle
    radius: roundedTop || roundedBottom ? 12 : 0
    color: Qt.rgba(colors.surface.r, colors.surface.g, colors.surface.b, 0.5)
    tooltip: ""
    Accessible.name: title

    // The theme's visual density: the row is 4 pixels taller or shorter a step.
    readonly property real densityPad: 2 * Theme.visualDensity
    implicitWidth: 320
    implicitHeight: Math.max(0, paddingTop + densityPad) + body.height
                    + Math.max(0, paddingBottom + densityPad)

    Column {
        id: body
        x: LayoutMirroring.enabled ? row.paddingEnd : row.paddingStart
        y: Math.max(0, row.paddingTop + row.densityPad)
        width: row.width - row.paddingStart - row.paddingEnd
        spacing: 0

        Row {
            id: line
            width: parent.width
            spacing: 0
            Item {
                visible: row.leadingShown
                width: row.leadingShown ? row.leadingWidth : 0
                height: Math.max(24, texts.height)
                TazelIcon {
                    anchors.centerIn: parent
                    visible: row.leadingIcon !== ""
                    name: row.leadingIcon
                    size: 18
                    color: row.colors.onSurface
                }
            }
            Item { width: 12; height: 1 }
            Column {
                id: texts
                width: line.width - (row.leadingShown ? row.leadingWidth : 0) - 12
                       - (trailingSlot.visible ? trailingSlot.width : 0)
                anchors.verticalCenter: parent.verticalCenter
                Row {
                    spacing: 6
                    width: parent.width
                    Text {
                        id: titleText
                        objectName: "title"
                        width: Math.min(implicitWidth, parent.width - (badgeBox.visible ? badgeBox.width + 6 : 0))
                        text: row.title
                        color: row.colors.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        elide: Text.ElideRight
                    }
                    Rectangle {
                        id: badgeBox
                        objectName: "badge"
                        visible: row.badge !== ""
                        anchors.verticalCenter: titleText.verticalCenter
                        width: badgeText.implicitWidth + 12
                        height: badgeText.implicitHeight + 4
                        radius: height / 2
                        color: Qt.rgba(row.colors.primary.r, row.colors.primary.g, row.colors.primary.b, 0.08)
                        Text {
                            id: badgeText
                            anchors.centerIn: parent
                            text: row.badge
                            color: row.colors.primaryInk
                            font.family: Theme.fontFamily
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                        }
                    }
                }
                Text {
                    objectName: "subtitle"
                    visible: row.subtitle !== ""
                    width: parent.width
                    text: row.subtitle
                    color: row.faint
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }
            Item {
                id: trailingSlot
                objectName: "trailing"
                visible: row.trailingShown
                width: visible ? Math.max(16, trailingLoader.item ? trailingLoader.item.width : 16) : 0
                height: texts.height
                TazelIcon {
                    anchors.centerIn: parent
                    visible: row.trailing === null
                    // The chevron points along the reading direction.
                    name: LayoutMirroring.enabled && row.trailingIcon === "chevron_right"
                          ? "chevron_left" : row.trailingIcon
                    size: 16
                    color: row.faint
                }
                Loader {
                    id: trailingLoader
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    sourceComponent: row.trailing
                }
            }
        }
        Text {
            visible: row.footer !== ""
            width: parent.width
            text: row.footer
            color: row.faint
            font.family: Theme.fontFamily
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }
}
