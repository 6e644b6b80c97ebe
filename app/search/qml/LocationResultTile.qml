import QtQuick
import Meridale

// The common form of a result tile (a zone, an offset, a place, a daylight-time group): the
// texts on the left, the live clock and a chip on the right, over the place's sky. Each side
// takes the ink the sky calls for behind it, over a soft scrim where the sky alone does not let
// it read.
TazelWell {
    id: tile
    property var result
    property int mode: TazelWellSurface.InEffect
    readonly property bool mirrored: LayoutMirroring.enabled
    readonly property alias textInk: textInk
    readonly property alias sideInk: sideInk
    readonly property color foreground: textInk.color
    // A scrim reaches this far past the texts, fading out over its last scrimFeather: within the
    // tile's 10 px padding.
    readonly property real scrimFeather: 8
    readonly property real scrimReach: scrimFeather + 2
    signal chosen()

    themeMode: mode
    shape: TazelWellSurface.Superellipse
    radius: 16
    color: "transparent"
    action: function() { tile.chosen() }
    Accessible.name: !tile.result ? "" : [tile.result.title, tile.result.subtitle, tile.result.thirdLine, tile.result.timeText + " " + tile.result.dayPeriodText]
                     .filter(t => t && t.trim().length > 0).join(", ")
    implicitHeight: Math.max(texts.implicitHeight, side.implicitHeight) + 20

    Sky {
        id: sky
        transition: Sky.None
        enforceMinHeight: true
        minHeight: 120
        radius: 16
        anchors.fill: parent
        hour: tile.result ? tile.result.skyHour : 12
        sunrise: tile.result ? tile.result.sunrise : NaN
        noon: tile.result ? tile.result.noon : NaN
        sunset: tile.result ? tile.result.sunset : NaN
    }

    SkyTextInk {
        id: textInk
        sky: sky
        texts: [{item: title}, {item: subtitle, alpha: 0.85}, {item: thirdLine, alpha: 0.6},
                {item: recommended, tintRole: "onSurface", tintAlpha: 0.2}]
        settled: [tile.result, texts.x, texts.width, texts.height, title.text, subtitle.text,
                  thirdLine.text, recommended.visible, recommended.width]
    }
    SkyTextInk {
        id: sideInk
        sky: sky
        texts: [{item: clock}, {item: chip, tintRole: "onSurface", tintAlpha: 0.2}]
        settled: [tile.result, side.x, side.width, side.height, chip.visible, clock.width]
    }

    // Around the lines actually written, not the column's whole width.
    InkScrim {
        readonly property real inked: Math.min(texts.width, Math.max(title.contentWidth + (recommended.visible ? recommended.width + 8 : 0),
                                                                     subtitle.visible ? subtitle.contentWidth : 0,
                                                                     thirdLine.visible ? thirdLine.contentWidth : 0))
        x: (tile.mirrored ? texts.x + texts.width - inked : texts.x) - tile.scrimReach
        y: texts.y - tile.scrimReach
        width: inked + 2 * tile.scrimReach
        height: texts.height + 2 * tile.scrimReach
        feather: tile.scrimFeather
        color: textInk.scrimColor
        opacity: textInk.scrim
        visible: opacity > 0
    }
    InkScrim {
        anchors.fill: side
        anchors.margins: -tile.scrimReach
        feather: tile.scrimFeather
        color: sideInk.scrimColor
        opacity: sideInk.scrim
        visible: opacity > 0
    }

    Column {
        id: texts
        anchors { left: parent.left; right: side.left; top: parent.top; margins: 10 }
        anchors.rightMargin: tile.result && tile.result.kind === "geoname" ? 0 : 16
        spacing: 2
        Row {
            width: parent.width
            spacing: 8
            Text {
                id: title
                width: Math.min(implicitWidth, parent.width - (recommended.visible ? recommended.width + 8 : 0))
                text: tile.result ? tile.result.title : ""
                color: tile.foreground
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Medium
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            SearchChip {
                id: recommended
                visible: tile.result && tile.result.recommendedText !== ""
                text: tile.result ? tile.result.recommendedText : ""
                anchors.verticalCenter: title.verticalCenter
                foreground: textInk.color
            }
        }
        Text {
            id: subtitle
            width: parent.width
            // Placed as the title is, at the start of the reading direction.
            horizontalAlignment: Text.AlignLeft
            visible: text !== ""
            text: tile.result ? tile.result.subtitle : ""
            color: textInk.at(0.85)
            font.family: Theme.fontFamily
            font.pixelSize: 13
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            maximumLineCount: tile.result && tile.result.kind === "geoname" ? 2 : 1
        }
        Text {
            id: thirdLine
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            visible: text !== ""
            text: tile.result ? tile.result.thirdLine : ""
            color: textInk.at(0.6)
            font.family: Theme.fontFamily
            font.pixelSize: 11
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Column {
        id: side
        anchors { right: parent.right; top: parent.top; margins: 10 }
        spacing: tile.result && tile.result.kind === "geoname" ? 2 : 0
        SearchClockText {
            id: clock
            result: tile.result
            foreground: sideInk.color
        }
        SearchChip {
            id: chip
            foreground: sideInk.color
            visible: tile.result && tile.result.chipText !== ""
            text: tile.result ? tile.result.chipText : ""
            icon: tile.result ? tile.result.chipIcon : ""
            anchors.right: parent.right
        }
    }
}
