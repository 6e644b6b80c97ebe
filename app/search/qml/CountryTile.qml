import QtQuick
import Meridale

// A country result. With one zone it is a tile like the others; otherwise a header over the
// country's zone rows, cut to about three rows until "See More" opens the rest. What lies over
// a sky takes the ink the sky calls for behind it, over a soft scrim where the sky alone does
// not let it read.
TazelWell {
    id: tile
    property var result
    property var colors: Theme.colors
    property int mode: TazelWellSurface.InEffect
    readonly property bool single: result && result.zoneCount === 1
    readonly property bool mirrored: LayoutMirroring.enabled
    readonly property alias textInk: singleTextInk
    readonly property alias sideInk: singleSideInk
    // A scrim reaches this far past the texts, fading out over its last scrimFeather: within the
    // tiles' 10 px padding.
    readonly property real scrimFeather: 8
    readonly property real scrimReach: scrimFeather + 2
    // -1: the country as it is; else the index of the zone row chosen.
    signal chosen(int zoneIndex)

    themeMode: mode
    shape: TazelWellSurface.Superellipse
    radius: 16
    color: single ? "transparent" : colors.surfaceContainer
    action: single ? function() { tile.chosen(-1) }
                   : function() { if (tile.result) tile.result.toggleExpanded() }
    Accessible.name: !tile.result ? "" : [tile.result.title, tile.result.subtitle, tile.result.thirdLine, tile.result.timeText + " " + tile.result.dayPeriodText]
                     .filter(t => t && t.trim().length > 0).join(", ")
    implicitHeight: single ? singleContent.implicitHeight + 20 : listContent.implicitHeight

    // One zone: the sky, the country's texts, its clock and two chips.
    Sky {
        id: singleSky
        transition: Sky.None
        enforceMinHeight: true
        minHeight: 120
        radius: 16
        visible: tile.single
        anchors.fill: parent
        hour: tile.result ? tile.result.skyHour : 12
    }
    SkyTextInk {
        id: singleTextInk
        sky: tile.single ? singleSky : null
        texts: [{item: singleTitle}, {item: singleSubtitle, alpha: 0.85},
                {item: singleThird, alpha: 0.6}]
        settled: [tile.result, singleTexts.x, singleTexts.width, singleTexts.height,
                  singleTitle.text, singleSubtitle.text, singleThird.text]
    }
    SkyTextInk {
        id: singleSideInk
        sky: tile.single ? singleSky : null
        texts: [{item: singleClock}, {item: dayChip, tintRole: "onSurface", tintAlpha: 0.2},
                {item: countryChip, tintRole: "onSurface", tintAlpha: 0.2}]
        settled: [tile.result, singleSide.x, singleSide.width, singleSide.height, singleClock.width]
    }
    Item {
        id: singleContent
        visible: tile.single
        anchors { fill: parent; margins: 10 }
        implicitHeight: Math.max(singleTexts.implicitHeight, singleSide.implicitHeight)
        // Around the lines actually written, not the column's whole width.
        InkScrim {
            readonly property real inked: Math.min(singleTexts.width, Math.max(singleTitle.contentWidth,
                                                                               singleSubtitle.visible ? singleSubtitle.contentWidth : 0,
                                                                               singleThird.visible ? singleThird.contentWidth : 0))
            x: (tile.mirrored ? singleTexts.x + singleTexts.width - inked : singleTexts.x) - tile.scrimReach
            y: singleTexts.y - tile.scrimReach
            width: inked + 2 * tile.scrimReach
            height: singleTexts.height + 2 * tile.scrimReach
            feather: tile.scrimFeather
            color: singleTextInk.scrimColor
            opacity: singleTextInk.scrim
            visible: opacity > 0
        }
        InkScrim {
            anchors.fill: singleSide
            anchors.margins: -tile.scrimReach
            feather: tile.scrimFeather
            color: singleSideInk.scrimColor
            opacity: singleSideInk.scrim
            visible: opacity > 0
        }
        Column {
            id: singleTexts
            anchors { left: parent.left; right: singleSide.left; rightMargin: 16 }
            spacing: 2
            Text {
                id: singleTitle
                width: singleTexts.width
                horizontalAlignment: Text.AlignLeft
                visible: text !== ""
                text: tile.single ? tile.result.title : ""
                color: singleTextInk.color
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Medium
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                id: singleSubtitle
                width: singleTexts.width
                horizontalAlignment: Text.AlignLeft
                visible: text !== ""
                text: tile.single ? tile.result.subtitle : ""
                color: singleTextInk.at(0.85)
                font.family: Theme.fontFamily
                font.pixelSize: 13
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                id: singleThird
                width: singleTexts.width
                horizontalAlignment: Text.AlignLeft
                visible: text !== ""
                text: tile.single ? tile.result.thirdLine : ""
                color: singleTextInk.at(0.6)
                font.family: Theme.fontFamily
                font.pixelSize: 11
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Column {
            id: singleSide
            anchors.right: parent.right
            spacing: 2
            SearchClockText {
                id: singleClock
                result: tile.single ? tile.result : null
                foreground: singleSideInk.color
            }
            Row {
                anchors.right: parent.right
                spacing: 4
                SearchChip {
                    id: dayChip
                    text: tile.single ? tile.result.chipText : ""
                    icon: "wb_sunny"
                    foreground: singleSideInk.color
                }
                SearchChip {
                    id: countryChip
                    text: tile.single ? tile.result.countryChipText : ""
                    foreground: singleSideInk.color
                }
            }
        }
    }

    // Other counts: a header, the zone rows and the toggle.
    Column {
        id: listContent
        visible: !tile.single
        width: parent.width
        Item {
            width: parent.width
            implicitHeight: Math.max(headerTexts.implicitHeight, headerSide.implicitHeight) + 20
            Column {
                id: headerTexts
                anchors { left: parent.left; right: headerSide.left; top: parent.top; margins: 10 }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: tile.result ? tile.result.title : ""
                    color: tile.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    visible: text !== ""
                    text: tile.result ? tile.result.continent : ""
                    color: tile.colors.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
            }
            Column {
                id: headerSide
                anchors { right: parent.right; top: parent.top; margins: 10 }
                spacing: 2
                SearchChip {
                    anchors.right: parent.right
                    text: tile.result ? tile.result.countryChipText : ""
                    foreground: tile.colors.onSurface
                }
                Text {
                    anchors.right: parent.right
                    text: tile.result ? tile.result.zoneCountText : ""
                    color: tile.colors.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                }
            }
        }
        Item {
            id: zoneBox
            property real factor: tile.result ? tile.result.heightFactor : 1
            Behavior on factor { NumberAnimation { duration: 300; easing.type: Easing.OutQuart } }
            width: parent.width
            height: zoneRows.implicitHeight * factor
            clip: true
            Column {
                id: zoneRows
                x: 10
                width: parent.width - 20
                spacing: 8
                Repeater {
                    model: tile.result && !tile.single ? tile.result.zones : []
                    TazelWell {
                        id: row
                        required property var modelData
                        required property int index
                        themeMode: tile.mode
                        width: zoneRows.width
                        implicitHeight: Math.max(zoneTitle.implicitHeight, zoneClock.implicitHeight) + 20
                        shape: TazelWellSurface.Superellipse
                        radius: 16
                        color: "transparent"
                        action: function() { tile.chosen(row.index) }
                        Accessible.name: [row.modelData.title, row.modelData.timeText + " " + row.modelData.dayPeriodText]
                                         .filter(t => t && t.trim().length > 0).join(", ")
                        Sky {
                            id: rowSky
                            transition: Sky.None
                            enforceMinHeight: true
                            radius: 16
                            anchors.fill: parent
                            minHeight: 80
                            hour: row.modelData.skyHour
                        }
                        SkyTextInk {
                            id: zoneTitleInk
                            sky: rowSky
                            texts: [{item: zoneTitle}]
                            settled: [row.modelData, row.width, row.height, zoneTitle.width,
                                      zoneTitle.contentWidth]
                        }
                        SkyTextInk {
                            id: zoneClockInk
                            sky: rowSky
                            texts: [{item: zoneClock}]
                            settled: [row.modelData, row.width, row.height, zoneClock.width]
                        }
                        InkScrim {
                            readonly property real inked: Math.min(zoneTitle.width, zoneTitle.contentWidth)
                            x: (tile.mirrored ? zoneTitle.x + zoneTitle.width - inked : zoneTitle.x) - tile.scrimReach
                            y: zoneTitle.y - tile.scrimReach
                            width: inked + 2 * tile.scrimReach
                            height: zoneTitle.height + 2 * tile.scrimReach
                            feather: tile.scrimFeather
                            color: zoneTitleInk.scrimColor
                            opacity: zoneTitleInk.scrim
                            visible: opacity > 0
                        }
                        InkScrim {
                            anchors.fill: zoneClock
                            anchors.margins: -tile.scrimReach
                            feather: tile.scrimFeather
                            color: zoneClockInk.scrimColor
                            opacity: zoneClockInk.scrim
                            visible: opacity > 0
                        }
                        Text {
                            id: zoneTitle
                            anchors { left: parent.left; right: zoneClock.left; margins: 10
                                      verticalCenter: parent.verticalCenter }
                            horizontalAlignment: Text.AlignLeft
                            text: row.modelData.title
                            color: zoneTitleInk.color
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            elide: Text.ElideRight
                        }
                        SearchClockText {
                            id: zoneClock
                            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                            result: row.modelData
                            foreground: zoneClockInk.color
                        }
                    }
                }
            }
        }
        Item {
            width: parent.width
            height: !tile.result || !tile.result.expandable ? 8 : tile.result.expanded ? 8 : 4
        }
        Rectangle {
            visible: tile.result && tile.result.expandable
            width: parent.width
            height: 1
            color: tile.colors.outlineVariant
        }
        TazelWell {
            id: toggle
            objectName: "countryToggle"
            readonly property string label: tile.result && tile.result.expanded ? tile.seeLess : tile.seeMore
            visible: tile.result && tile.result.expandable
            themeMode: tile.mode
            width: parent.width
            implicitHeight: 36
            shape: TazelWellSurface.Rectangle
            color: Qt.rgba(tile.colors.onSurface.r, tile.colors.onSurface.g, tile.colors.onSurface.b, 0.04)
            action: function() { if (tile.result) tile.result.toggleExpanded() }
            Accessible.name: label
            Row {
                anchors.centerIn: parent
                spacing: 4
                Text {
                    text: toggle.label
                    color: tile.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    anchors.verticalCenter: parent.verticalCenter
                }
                TazelIcon {
                    name: "expand_more"
                    size: 16
                    color: tile.colors.onSurface
                    rotation: tile.result && tile.result.expanded ? 180 : 0
                    Behavior on rotation { NumberAnimation { duration: 200; easing.type: Easing.OutQuart } }
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    property string seeMore: "See More"
    property string seeLess: "See Less"
}
