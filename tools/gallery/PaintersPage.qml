import QtQuick
import Meridale

// The sun, an SVG with colours mapped by id, a list under a pinned header, platform gaps and
// zoom snapshots half-way through a push, for one of the two themes.
Rectangle {
    id: page
    property bool dark: false
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors

    width: content.width + 32
    height: content.height + 32
    color: colors.surface
    clip: true

    Column {
        id: content
        x: 16
        y: 16
        spacing: 12

        Text {
            text: "Painters and layout"
            color: page.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Row {
            spacing: 24
            Item {
                width: 140; height: 140
                SunPainter { anchors.centerIn: parent; width: 60; height: 60 }
            }
            Item {
                width: 140; height: 140
                SunPainter { anchors.centerIn: parent; width: 60; height: 60; color: "#ff9544" }
            }
            TazelSvg {
                width: 96; height: 96
                anchors.verticalCenter: parent.verticalCenter
                colors: ({ "face": page.colors.primary, "rim": page.colors.onSurface })
                source: "qrc:/qt/qml/Gallery/mapped.svg"
            }
        }
        Row {
            spacing: 16
            Rectangle {
                width: 180; height: 160
                color: page.colors.surfaceContainer
                clip: true
                Flickable {
                    id: list
                    anchors.fill: parent
                    contentHeight: rows.height
                    contentY: 70
                    Column {
                        id: rows
                        width: parent.width
                        Item { width: 1; height: 40 }  // the header's place
                        Repeater {
                            model: 12
                            Text { width: 180; height: 24; leftPadding: 8; text: "Row " + (index + 1)
                                   color: page.colors.onSurface; font.family: Theme.fontFamily; font.pixelSize: 14 }
                        }
                    }
                }
                SliverOptionallyPinnedHeader {
                    width: parent.width
                    extent: 40
                    scrollOffset: list.contentY
                    remainingPaintExtent: list.height
                    Rectangle { width: parent.width; height: 40; color: page.colors.primaryContainer
                                Text { anchors.centerIn: parent; text: "Pinned header"; color: page.colors.onPrimaryContainer
                                       font.family: Theme.fontFamily; font.pixelSize: 14 } }
                }
            }
            Column {
                Rectangle { width: 60; height: 20; color: page.colors.tertiary }
                PlatformSpacing { otherPlatforms: 24; thisPlatform: 16 }
                Rectangle { width: 60; height: 20; color: page.colors.tertiary }
                PlatformSpacing { general: 24 }
                Row {
                    Rectangle { width: 20; height: 20; color: page.colors.secondary }
                    PlatformSpacing { general: 20 }
                    Rectangle { width: 20; height: 20; color: page.colors.secondary }
                }
            }
            Item {
                width: 120; height: 160
                Rectangle {
                    anchors.fill: parent
                    color: page.colors.secondaryContainer
                    ZoomTransition.role: ZoomTransition.Covered
                    ZoomTransition.progress: 0.15
                    ZoomTransition.running: true
                    Text { anchors.centerIn: parent; text: "Covered"; color: page.colors.onSecondaryContainer
                           font.family: Theme.fontFamily; font.pixelSize: 14 }
                }
                Rectangle {
                    anchors.fill: parent
                    color: page.colors.tertiaryContainer
                    ZoomTransition.role: ZoomTransition.Pushed
                    ZoomTransition.progress: 0.2
                    ZoomTransition.running: true
                    Text { anchors.centerIn: parent; text: "Pushed"; color: page.colors.onTertiaryContainer
                           font.family: Theme.fontFamily; font.pixelSize: 14 }
                }
            }
        }
    }
}
