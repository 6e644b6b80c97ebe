import QtQuick
import Meridale

// A tag group's self-contained summary, always at now: the members' suns (the user's among
// them) on a one-day slider with the average and median, the tag title, the average and median
// times, each member's small passport when there are at most five, and the branding footer.
Item {
    id: passport
    // The group's members without the user, and the tags that make it.
    property var entities: []
    property var tags: []
    property var viewer: EntityPassportUtils.currentUser()
    property bool dark: Theme.dark
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    readonly property alias groupState: group
    // What is written over the sky takes the ink the sky behind it calls for, over a soft scrim
    // just strong enough where the sky alone does not let it read; the 24 px title is large text.
    readonly property var ink: {
        // Read for the binding: the sky's hour and look, and where the texts lie over it.
        const settled = [sky.hour, sky.dark, passport.width, column.height, title.y, stats.y,
                         branding.y, Theme.colors]
        return SkyInk.overSky(sky, [{item: title, large: true}, {item: stats}, {item: branding}])
    }
    readonly property var onSurface: (passport.ink.colors || SkyInk.over(sky.dark)).onSurface

    implicitWidth: 460
    implicitHeight: column.height

    EffectiveTimeControlsProvider { id: own }

    TagGroupState {
        id: group
        tags: passport.tags
        entities: passport.entities
        allMembers: true
        viewer: passport.viewer
        store: own.store
        live: false
    }
    PassportState { id: texts }

    Item {
        anchors.fill: parent
        clip: true

        CardSky {
            id: sky
            anchors.fill: parent
            hour: group.averageHour
            enforceMinHeight: false
            topLeftRadius: 24
            topRightRadius: 24
            bottomRightRadius: 24
            bottomLeftRadius: 24
        }
        // At full strength from 14 px in, where the texts start (16 px).
        InkScrim {
            x: 4
            y: column.y + title.y - 12
            width: parent.width - 8
            height: stats.y + stats.height - title.y + 24
            feather: 10
            color: passport.ink.scrimColor || "black"
            opacity: passport.ink.scrim || 0
            visible: opacity > 0
        }
        InkScrim {
            x: 4
            y: column.y + branding.y - 12
            width: parent.width - 8
            height: branding.height + 24
            feather: 10
            color: passport.ink.scrimColor || "black"
            opacity: passport.ink.scrim || 0
            visible: opacity > 0
        }

        GroupMarkerInk {
            id: markerInk
            skyBehind: sky
            groupSlider: slider
            origin: Qt.point(column.x + slider.x, column.y + slider.y)
        }

        Column {
            id: column
            width: parent.width
            // Room above the curve's crest for the suns.
            topPadding: 8
            bottomPadding: 16

            SunlightSlider {
                id: slider
                objectName: "groupSlider"
                width: parent.width
                height: 72
                forcedHeight: 72
                shownFraction: 0
                topWavePadding: 0
                bottomWavePadding: 0
                interactive: false
                fixedTimes: group.fixedTimes
                average: group.averageFraction
                median: group.medianFraction
                dark: passport.dark
                markerLabelColor: markerInk.color
            }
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
                onObjectAdded: avatars.collect()
                onObjectRemoved: Qt.callLater(avatars.collect)
            }

            Text {
                id: title
                objectName: "groupPassportTitle"
                x: 16
                width: parent.width - 32
                text: constructTitle(passport.tags)
                function constructTitle(tags) {
                    const out = []
                    for (let i = 0; i < tags.length; ++i) out.push("#" + tags[i])
                    return out.join(", ")
                }
                color: passport.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 24
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            Item { width: 1; height: 8 }
            Item {
                id: stats
                width: parent.width
                height: 52
                Repeater {
                    model: [
                        {label: group.texts.entityUiAverageTime, value: group.averageText},
                        {label: group.texts.entityUiMedianTime, value: group.medianText}
                    ]
                    delegate: Column {
                        required property var modelData
                        required property int index
                        x: index * passport.width / 2
                        width: passport.width / 2
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: parent.modelData.label || ""
                            color: passport.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: parent.modelData.value
                            color: passport.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: 18
                            font.weight: Font.DemiBold
                        }
                    }
                }
                // The short divider between the two halves.
                Rectangle {
                    anchors.centerIn: parent
                    width: 1
                    height: 28
                    color: Qt.rgba(passport.onSurface.r, passport.onSurface.g, passport.onSurface.b, 0.3)
                }
            }
            Item { width: 1; height: 8 }
            Column {
                objectName: "memberRows"
                visible: group.suns.length <= 5
                x: 16
                width: parent.width - 32
                spacing: 8
                Repeater {
                    model: group.suns.length <= 5 ? group.suns : []
                    delegate: EntityPassportCard {
                        required property var modelData
                        width: parent.width
                        entity: modelData.entity
                        givenStore: own.store
                        showDetails: false
                        rounded: true
                        visualDensity: ({horizontal: -2, vertical: -2})
                        cardHeight: 110
                        dark: passport.dark
                        enabled: false
                    }
                }
            }
            Item { width: 1; height: 12 }
            EntityPassportBrandingTile {
                id: branding
                objectName: "groupBranding"
                x: 16
                width: parent.width - 32
                color: passport.onSurface
                webAddress: texts.webAddress
            }
        }
    }
}
