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
    // The ink the sky calls for behind the texts, over a scrim just strong enough where the sky
    // alone does not let every one read. Each lies on the panel's tint; the clock is large text
    // and the icons need 3 : 1 only.
    readonly property var inkOver: {
        // Read for the binding: the sky's hour and look, and where the texts lie over it.
        const settled = [sky.hour, sky.dark, card.width, card.height, panel.color, Theme.colors,
                         avatar.drawn, noteRow.visible, content.implicitHeight]
        return SkyInk.overSky(sky, [{item: nameText, fill: panel.color},
                                    {item: targetText, fill: panel.color},
                                    {item: deliveryIcon, large: true, fill: panel.color},
                                    {item: deliveryText, fill: panel.color},
                                    {item: scheduledText, fill: panel.color},
                                    {item: clockText, large: true, fill: panel.color},
                                    {item: suffixText, fill: panel.color},
                                    {item: titleRow.labelItem, fill: panel.color},
                                    {item: titleRow.valueItem, fill: panel.color},
                                    {item: noteRow.labelItem, fill: panel.color},
                                    {item: noteRow.valueItem, fill: panel.color},
                                    {item: avatarIcon, large: true, tintRole: "onSurface",
                                     tintAlpha: 0.12}])
    }
    readonly property var ink: inkOver.colors || SkyInk.over(sky.dark)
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
    // At full strength from 10 px in, where the texts start (12 px).
    InkScrim {
        anchors.fill: parent
        anchors.margins: 2
        feather: 8
        color: card.inkOver.scrimColor || "black"
        opacity: card.inkOver.scrim || 0
        visible: opacity > 0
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
                            id: avatarIcon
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
                        id: nameText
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
                        id: targetText
                        objectName: "targetLine"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        text: card.targetLine
                        color: card.ink.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                    }
                    Item { width: 1; height: 4 }
                    Row {
                        objectName: "deliveryBadge"
                        x: head.mirrored ? parent.width - width : 0
                        spacing: 5
                        TazelIcon {
                            id: deliveryIcon
                            anchors.verticalCenter: parent.verticalCenter
                            name: card.cloudEnabled ? "devices" : "smartphone"
                            size: 13
                            color: card.ink.onSurface
                        }
                        Text {
                            id: deliveryText
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.deliveryLabel
                            color: card.ink.onSurface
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
                        id: scheduledText
                        anchors.right: parent.right
                        text: card.texts.scheduledFor || ""
                        color: card.ink.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 10
                    }
                    Row {
                        anchors.right: parent.right
                        Text {
                            id: clockText
                            objectName: "clock"
                            text: card.clockText
                            color: card.ink.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: 24
                        }
                        Text {
                            id: suffixText
                            anchors.baseline: clockText.baseline
                            text: card.clockSuffix
                            color: card.ink.onSurface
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
                id: titleRow
                label: card.texts.titleLabel || ""
                value: card.title
                bold: true
                colors: card.ink
            }
            Item { width: 1; height: 4; visible: card.note !== "" }
            ReminderCardRow {
                id: noteRow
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
