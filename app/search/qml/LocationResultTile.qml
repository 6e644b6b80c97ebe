import QtQuick
import Meridale

// The common form of a result tile (a zone, an offset, a place, a daylight-time group): the
// texts on the left, the live clock and a chip on the right, over the place's sky.
TazelWell {
    id: tile
    property var result
    property int mode: TazelWellSurface.InEffect
    readonly property color foreground: "white"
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
            }
        }
        Text {
            width: parent.width
            // Placed as the title is, at the start of the reading direction.
            horizontalAlignment: Text.AlignLeft
            visible: text !== ""
            text: tile.result ? tile.result.subtitle : ""
            color: Qt.rgba(1, 1, 1, 0.85)
            font.family: Theme.fontFamily
            font.pixelSize: 13
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            maximumLineCount: tile.result && tile.result.kind === "geoname" ? 2 : 1
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            visible: text !== ""
            text: tile.result ? tile.result.thirdLine : ""
            color: Qt.rgba(1, 1, 1, 0.6)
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
            result: tile.result
            foreground: tile.foreground
        }
        SearchChip {
            visible: tile.result && tile.result.chipText !== ""
            text: tile.result ? tile.result.chipText : ""
            icon: tile.result ? tile.result.chipIcon : ""
            anchors.right: parent.right
        }
    }
}
