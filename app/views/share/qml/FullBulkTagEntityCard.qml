import QtQuick
import Meridale

// A tag group on one sky: every member's avatar as a sun on a one-day slider that only shows,
// the group's average and median marked, the tag title with the tag and member counts, the
// average/median switch and a large clock of the chosen one. The sky stands at the average time
// without a place's own sunrise and sunset. `tapAction` runs on a tap on the title row.
Item {
    id: card
    property var tags: []
    // A number for every side, or {left, top, right, bottom}.
    property var margin: 0
    // A number for every corner, or {topLeft, topRight, bottomRight, bottomLeft}.
    property var borderRadius: 16
    property var entities: []
    property var tagsByEntity: ({})
    property var viewer: null
    property TimeControlsStore store: null
    property var tapAction: null
    property bool dark: Theme.dark
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    // What is written over the sky takes the ink the sky and the slider behind it call for, over
    // a soft scrim just strong enough where neither ink reads there alone: the title row (the
    // badge, the title and its count), the Average | Median switch and the clock with its date,
    // each on its own. What the texts are drawn with follows the choice's plain values,
    // so that a step of the slider that leaves them as they were sets nothing else off.
    readonly property var ink: {
        const palettes = Theme.colors  // read for the binding: the palettes the ink comes from
        return SkyInk.over(titleLight)
    }
    readonly property bool titleLight: titleInk.lightInk
    readonly property real titleScrim: titleInk.scrim
    // Each chosen once a frame, for where the sky, the slider and the texts end up.
    InkOverSky {
        id: titleInk
        sky: sky
        slider: slider
        texts: [{item: title}, {item: countText, tintRole: "onSurface", tintAlpha: 0.2}]
    }
    // The Average | Median switch under the title row, its words on a chosen segment's tint.
    InkOverSky {
        id: switchInk
        sky: sky
        slider: slider
        texts: [{item: modeSwitch, tintRole: "onSurface", tintAlpha: 0.2}]
    }
    readonly property bool switchLight: switchInk.lightInk
    readonly property real switchScrim: switchInk.scrim
    readonly property var switchColors: {
        const palettes = Theme.colors  // read for the binding: the palettes the ink comes from
        return SkyInk.over(switchLight)
    }
    // Another day's date lies on a tint of tertiaryContainer: its ink is the one that reads over
    // that, at full strength.
    InkOverSky {
        id: clockInk
        sky: sky
        slider: slider
        texts: {
            const date = groupClock.clock.dateItem
            const otherDay = groupClock.clock.otherDay
            return [{item: groupClock.clock, alpha: groupClock.inkAlpha},
                    {item: date, alpha: otherDay ? 1 : groupClock.inkAlpha,
                     tintRole: otherDay ? "tertiaryContainer" : "", tintAlpha: 0.5}]
        }
    }
    readonly property var clockColors: {
        const palettes = Theme.colors  // read for the binding: the palettes the ink comes from
        return SkyInk.over(clockLight)
    }
    readonly property bool clockLight: clockInk.lightInk
    readonly property real clockScrim: clockInk.scrim
    readonly property color dateInk: clockInk.inks.length > 1 ? clockInk.inks[1]
                                                              : clockColors.onSurface
    readonly property alias groupState: group
    readonly property alias slider: slider
    readonly property alias contextMenu: contextMenu

    function edge(value, key) {
        if (value === null || value === undefined) return 0
        if (typeof value === "number") return value
        return value[key] || 0
    }
    readonly property var cornerRadii: [edge(borderRadius, "topLeft"), edge(borderRadius, "topRight"),
                                        edge(borderRadius, "bottomRight"), edge(borderRadius, "bottomLeft")]

    implicitWidth: 360
    implicitHeight: edge(margin, "top") + body.height + edge(margin, "bottom")

    TagGroupState {
        id: group
        tags: card.tags
        entities: card.entities
        tagsByEntity: card.tagsByEntity
        viewer: card.viewer
        store: card.store
    }

    // Share, only for a group with at least one member; the group's passport as the preview.
    // Under the body, so the title row and the switch keep their presses.
    CardContextMenu {
        id: contextMenu
        x: body.x
        y: body.y
        width: body.width
        height: body.height
        allowed: group.memberCount > 0
        colors: card.colors
        entries: [{text: group.texts.entityUiShare, action: function() {
            EntityPassportUtils.raiseIntent(card, "shareBulkTagEntity",
                                            {tags: card.tags, entities: group.members, context: card})
        }}]
        preview: Component {
            BulkEntityTagPassportCard {
                width: 360
                entities: group.members
                tags: card.tags
                viewer: card.viewer
            }
        }
    }

    Item {
        id: body
        x: card.edge(card.margin, "left")
        y: card.edge(card.margin, "top")
        width: Math.max(0, card.width - x - card.edge(card.margin, "right"))
        height: 38 + 56 + 16
        clip: true
        Behavior on x { NumberAnimation { duration: 300; easing.type: Easing.InOutQuart } }
        Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.InOutQuart } }

        CardSky {
            id: sky
            anchors.fill: parent
            hour: group.averageHour
            enforceMinHeight: false
            minHeight: 200
            topLeftRadius: card.cornerRadii[0]
            topRightRadius: card.cornerRadii[1]
            bottomRightRadius: card.cornerRadii[2]
            bottomLeftRadius: card.cornerRadii[3]
        }

        GroupMarkerInk {
            id: markerInk
            skyBehind: sky
            groupSlider: slider
        }
        SunlightSlider {
            id: slider
            y: 38
            width: parent.width
            height: 56
            forcedHeight: 56
            shownFraction: 0
            topWavePadding: 0
            bottomWavePadding: 0
            interactive: false
            fixedTimes: group.fixedTimes
            average: group.averageFraction
            median: group.medianFraction
            dark: card.dark
            markerLabelColor: markerInk.color
        }
        // One avatar per member, ordered as the suns are (by time of day).
        Instantiator {
            id: avatars
            model: group.suns
            delegate: EntityAvatar {
                required property var modelData
                size: 6
                photoUrl: modelData.photoUrl
                glyph: modelData.glyph
                iconColor: modelData.iconColor
                discTop: modelData.discTop
                discBottom: modelData.discBottom
            }
            function collect() {
                const list = []
                for (let i = 0; i < avatars.count; ++i) {
                    const avatar = avatars.objectAt(i)
                    if (avatar) list.push(avatar)
                }
                slider.sunWidgets = list
            }
            onObjectAdded: Qt.callLater(avatars.collect)
            onObjectRemoved: Qt.callLater(avatars.collect)
        }

        Row {
            id: titleBlock
            y: 8
            width: parent.width

            Column {
                width: parent.width / 2
                Item {
                    objectName: "groupTitleRow"
                    width: parent.width
                    height: titleRow.height
                    // Under the badge, the title and the count as the row lays them out (from
                    // either side, as the language reads), at full strength from 2 px around
                    // them and fading out over 6 more.
                    InkScrim {
                        objectName: "groupTitleScrim"
                        readonly property real start: Math.min(badge.x, memberBadge.x)
                        readonly property real end: Math.max(badge.x + badge.width,
                                                             memberBadge.x + memberBadge.width)
                        x: titleRow.x + start - 8
                        y: titleRow.y - 8
                        width: end - start + 16
                        height: titleRow.height + 16
                        feather: 6
                        color: card.titleLight ? "black" : "white"
                        opacity: card.titleScrim
                        visible: opacity > 0
                    }
                    TazelWell {
                        anchors.fill: parent
                        color: "transparent"
                        radius: 8
                        Accessible.name: group.title
                        action: card.tapAction ? function() { card.tapAction() } : null
                    }
                    Row {
                        id: titleRow
                        x: 8
                        width: parent.width - 8
                        spacing: 0
                        // The tag badge, with the number of tags from two on.
                        Item {
                            id: badge
                            width: 30
                            height: 30
                            Rectangle {
                                anchors.fill: parent
                                radius: width / 2
                                color: Qt.rgba(card.ink.onSurface.r, card.ink.onSurface.g, card.ink.onSurface.b, 0.2)
                            }
                            TazelIcon {
                                anchors.centerIn: parent
                                name: "sell"
                                size: 18
                                color: card.ink.onSurface
                            }
                            Rectangle {
                                objectName: "tagCountBubble"
                                visible: group.tagCount >= 2
                                x: parent.width + 4 - width
                                y: -4
                                width: Math.max(height, bubbleText.implicitWidth + 8)
                                height: bubbleText.implicitHeight
                                radius: height / 2
                                color: card.ink.primary
                                Text {
                                    id: bubbleText
                                    anchors.centerIn: parent
                                    text: group.tagCountText
                                    color: card.ink.onPrimary
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 10
                                }
                            }
                        }
                        Item { width: 8; height: 1 }
                        Text {
                            id: title
                            objectName: "groupTitle"
                            anchors.verticalCenter: badge.verticalCenter
                            width: Math.min(implicitWidth, titleRow.width - badge.width - 12 - memberBadge.width - 8)
                            text: group.title
                            color: card.ink.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: 16
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Item { width: 4; height: 1 }
                        Rectangle {
                            id: memberBadge
                            objectName: "memberCount"
                            anchors.verticalCenter: badge.verticalCenter
                            width: countText.implicitWidth + 8
                            height: countText.implicitHeight
                            radius: 4
                            color: Qt.rgba(card.ink.onSurface.r, card.ink.onSurface.g, card.ink.onSurface.b, 0.2)
                            Text {
                                id: countText
                                anchors.centerIn: parent
                                text: group.memberCountText
                                color: card.ink.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: 10
                            }
                        }
                    }
                }
                Item { width: 1; height: 4 }
                Item {
                    width: modeSwitch.x + modeSwitch.width
                    height: modeSwitch.height
                    InkScrim {
                        objectName: "groupModeSwitchScrim"
                        x: modeSwitch.x - 8
                        y: -8
                        width: modeSwitch.width + 16
                        height: modeSwitch.height + 16
                        feather: 6
                        color: card.switchLight ? "black" : "white"
                        opacity: card.switchScrim
                        visible: opacity > 0
                    }
                    AverageMedianSwitch {
                        id: modeSwitch
                        objectName: "groupModeSwitch"
                        x: 8
                        texts: group.texts
                        onSurface: card.switchColors.onSurface
                    }
                }
            }
            AverageMedianClock {
                id: groupClock
                objectName: "groupClock"
                width: parent.width / 2
                average: group.averageInstant
                median: group.medianInstant
                timeZone: group.zone
                onSurface: card.clockColors.onSurface
                highlightColor: card.dateInk
                highlightFill: card.clockColors.tertiaryContainer
                scrimColor: card.clockLight ? "black" : "white"
                scrim: card.clockScrim
            }
        }
    }
}
