import QtQuick
import QtQuick.Controls
import Meridale

// One upcoming reminder over a sky at its fire time: whom it is for, its target line and
// delivery, the fire time, its title and note. A secondary click offers Edit and Delete.
Item {
    id: card
    property var colors: Theme.colors
    property var texts: ({})
    property string name: ""
    property string targetLine: ""
    property bool cloudEnabled: true
    property string deliveryLabel: ""
    property string deliveryTooltip: ""
    property string title: ""
    property string note: ""
    property real fireHour: 12
    property string clockText: ""
    property string clockSuffix: ""
    property string avatarKind: "user"
    // {photoUrl, glyph, iconColor, discTop, discBottom}; empty: none to draw.
    property var avatar: ({})
    signal editRequested()
    signal deleteRequested()
    // The texts' colours: over a dark sky (night, dawn, sunset, dusk) the dark theme's light
    // ones in either theme, so they read; else the page's own.
    readonly property var ink: SkyInk.over(sky.dark)
    function faded(color, alpha) { return Qt.rgba(color.r, color.g, color.b, alpha) }

    implicitHeight: panel.implicitHeight

    Sky {
        id: sky
        anchors.fill: parent
        hour: card.fireHour
        radius: 16
        skyOpacity: 1
        opacityDuration: 300
        opacityCurve: "easeInOut"
        transition: Sky.None
    }
    Rectangle {
        id: panel
        anchors.fill: parent
        implicitHeight: content.implicitHeight + 12 + 14
        radius: 16
        color: card.faded(card.colors.surfaceContainer, 0.2)
        border.width: 1
        border.color: card.faded(card.colors.onSurface, 0.07)

        Column {
            id: content
            y: 12
            width: parent.width

            Item {
                id: head
                // Avatar, who and clock follow the reading direction.
                readonly property bool mirrored: LayoutMirroring.enabled
                x: 12
                width: parent.width - 24
                height: Math.max(who.implicitHeight, clock.implicitHeight)
                // The entity's or the user's avatar; a pin for an entity not loaded, a person
                // while the user's own entity is not there.
                Item {
                    id: avatar
                    objectName: "avatar"
                    x: head.mirrored ? head.width - width : 0
                    width: 32
                    height: 32
                    readonly property bool drawn: card.avatarKind !== "pin" && card.avatar.glyph !== undefined
                    EntityAvatar {
                        objectName: "entityAvatar"
                        visible: avatar.drawn
                        size: 16
                        photoUrl: card.avatar.photoUrl || ""
                        glyph: card.avatar.glyph || ""
                        iconColor: card.avatar.iconColor || "black"
                        discTop: card.avatar.discTop || "white"
                        discBottom: card.avatar.discBottom || "#bfffffff"
                    }
                    Rectangle {
                        anchors.fill: parent
                        visible: !avatar.drawn
                        radius: 16
                        color: card.faded(card.ink.onSurface, 0.12)
                        TazelIcon {
                            anchors.centerIn: parent
                            name: card.avatarKind === "pin" ? "location_on" : "person"
                            size: 18
                            color: card.ink.onSurface
                        }
                    }
                }
                Column {
                    id: who
                    x: head.mirrored ? clock.width + 12 : 32 + 12
                    width: parent.width - 32 - 12 - clock.width - 12
                    Text {
                        objectName: "name"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        text: card.name
                        color: card.ink.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "targetLine"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        text: card.targetLine
                        color: card.faded(card.ink.onSurface, 0.75)
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                    }
                    Item { width: 1; height: 4 }
                    Row {
                        objectName: "deliveryBadge"
                        x: head.mirrored ? parent.width - width : 0
                        spacing: 5
                        TazelIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: card.cloudEnabled ? "devices" : "smartphone"
                            size: 13
                            color: card.faded(card.ink.onSurface, 0.8)
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.deliveryLabel
                            color: card.faded(card.ink.onSurface, 0.8)
                            font.family: Theme.fontFamily
                            font.pixelSize: 11
                            lineHeight: 1.2
                        }
                        HoverHandler { id: badgeHover }
                        ToolTip.visible: badgeHover.hovered
                        ToolTip.text: card.deliveryTooltip
                    }
                }
                Column {
                    id: clock
                    x: head.mirrored ? 0 : parent.width - width
                    Text {
                        anchors.right: parent.right
                        text: card.texts.scheduledFor || ""
                        color: card.faded(card.ink.onSurface, 0.7)
                        font.family: Theme.fontFamily
                        font.pixelSize: 10
                    }
                    Row {
                        anchors.right: parent.right
                        Text {
                            objectName: "clock"
                            text: card.clockText
                            color: card.faded(card.ink.onSurface, 0.85)
                            font.family: Theme.fontFamily
                            font.pixelSize: 24
                        }
                        Text {
                            anchors.baseline: parent.children[0].baseline
                            text: card.clockSuffix
                            color: card.faded(card.ink.onSurface, 0.85)
                            font.family: Theme.fontFamily
                            font.pixelSize: 11
                        }
                    }
                }
            }
            Item {
                width: parent.width
                height: 21
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 1
                    color: card.faded(card.ink.onSurface, 0.1)
                }
            }
            ReminderCardRow {
                label: card.texts.titleLabel || ""
                value: card.title
                bold: true
                colors: card.ink
            }
            Item { width: 1; height: 4; visible: card.note !== "" }
            ReminderCardRow {
                visible: card.note !== ""
                label: card.texts.bodyLabel || ""
                value: card.note
                colors: card.ink
            }
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (eventPoint) => menu.popup()
    }
    Menu {
        id: menu
        MenuItem {
            objectName: "editAction"
            text: card.texts.edit || ""
            onTriggered: card.editRequested()
        }
        MenuItem {
            objectName: "deleteAction"
            text: card.texts.delete || ""
            palette.windowText: card.colors.error
            onTriggered: card.deleteRequested()
        }
    }
}
