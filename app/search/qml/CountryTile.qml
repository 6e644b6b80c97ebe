import QtQuick
import Meridale

// A country result. With one zone it is a tile like the others; otherwise a header over the
// country's zone rows, cut to about three rows until "See More" opens the rest.
TazelWell {
    id: tile
    property var result
    property var colors: Theme.colors
    property int mode: TazelWellSurface.InEffect
    readonly property bool single: result && result.zoneCount === 1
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
        transition: Sky.None
        enforceMinHeight: true
        minHeight: 120
        radius: 16
        visible: tile.single
        anchors.fill: parent
        hour: tile.result ? tile.result.skyHour : 12
    }
    Item {
        id: singleContent
        visible: tile.single
        anchors { fill: parent; margins: 10 }
        implicitHeight: Math.max(singleTexts.implicitHeight, singleSide.implicitHeight)
        Column {
            id: singleTexts
            anchors { left: parent.left; right: singleSide.left; rightMargin: 16 }
            spacing: 2
            Repeater {
                model: tile.single ? [tile.result.title, tile.result.subtitle, tile.result.thirdLine] : []
                Text {
                    required property string modelData
                    required property int index
                    width: singleTexts.width
                    horizontalAlignment: Text.AlignLeft
                    visible: modelData !== ""
                    text: modelData
                    color: index === 0 ? "white" : Qt.rgba(1, 1, 1, index === 1 ? 0.85 : 0.6)
                    font.family: Theme.fontFamily
                    font.pixelSize: index === 0 ? 16 : index === 1 ? 13 : 11
                    font.weight: index === 0 ? Font.Medium : Font.Normal
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
        Column {
            id: singleSide
            anchors.right: parent.right
            spacing: 2
            SearchClockText { result: tile.single ? tile.result : null }
            Row {
                anchors.right: parent.right
                spacing: 4
                SearchChip { text: tile.single ? tile.result.chipText : ""; icon: "wb_sunny" }
                SearchChip { text: tile.single ? tile.result.countryChipText : "" }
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
                            transition: Sky.None
                            enforceMinHeight: true
                            radius: 16
                            anchors.fill: parent
                            minHeight: 80
                            hour: row.modelData.skyHour
                        }
                        Text {
                            id: zoneTitle
                            anchors { left: parent.left; right: zoneClock.left; margins: 10
                                      verticalCenter: parent.verticalCenter }
                            horizontalAlignment: Text.AlignLeft
                            text: row.modelData.title
                            color: "white"
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            elide: Text.ElideRight
                        }
                        SearchClockText {
                            id: zoneClock
                            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                            result: row.modelData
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
