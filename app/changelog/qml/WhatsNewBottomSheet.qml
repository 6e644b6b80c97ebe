import QtQuick
import Meridale

// One release note in a bottom sheet: a small sky at the note's own hour with the version, the
// release day, and the Markdown body, which scrolls beneath the pinned header and fades out
// under it.
Item {
    id: root
    objectName: "whatsNewSheet"
    property BottomSheetRoute sheet
    property string title              // "What's New"
    property string releaseNotes       // "Release Notes"
    property string version
    property string versionLabel       // "v2.2.0"
    property string released           // "Released on December 5, 2026.", "" when undated
    property string body
    // Milliseconds since the epoch; NaN when the note is undated.
    property real date: NaN
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    // Drawn once from the note's date: the same note always shows the same sky.
    readonly property int skyHour: ChangelogViews.skyHour(date)
    readonly property real edge: 72
    readonly property alias scroller: scroller
    readonly property color sheetColor: sheet && sheet.hasBackgroundColor ? sheet.backgroundColor
                                                                          : colors.surface

    function close() { if (sheet) sheet.close() }

    implicitHeight: edge + content.height + edge
    // The body scrolls under the pinned header.
    readonly property bool scrollsItself: true

    Flickable {
        id: scroller
        objectName: "whatsNewScroller"
        anchors.fill: parent
        contentHeight: root.edge + content.height + root.edge
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            y: root.edge
            width: scroller.width

            Item {
                width: parent.width
                height: 150
                Sky {
                    id: sky
                    objectName: "whatsNewSky"
                    x: 12
                    width: parent.width - 24
                    height: parent.height
                    radius: 16
                    hour: root.skyHour
                    transition: Sky.None
                    skyOpacity: 1
                }
                Column {
                    anchors.centerIn: sky
                    width: sky.width - 16
                    spacing: 8
                    Text {
                        objectName: "whatsNewReleaseNotes"
                        width: parent.width
                        text: root.releaseNotes.toUpperCase()
                        color: sky.dark ? "#FFFFFF" : "#1C1B1F"
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        font.letterSpacing: Localization.joinedScript ? 0 : 2
                        lineHeight: 1.0
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "whatsNewVersion"
                        width: parent.width
                        text: root.versionLabel
                        color: sky.dark ? "#FFFFFF" : "#1C1B1F"
                        font.family: Theme.fontFamily
                        font.pixelSize: 48
                        font.weight: Font.Black
                        lineHeight: 1.0
                        horizontalAlignment: Text.AlignHCenter
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 20
                    }
                }
            }
            Item { width: 1; height: 8 }
            Text {
                objectName: "whatsNewReleased"
                width: parent.width
                visible: root.released !== ""
                text: root.released
                color: Qt.rgba(root.colors.onSurface.r, root.colors.onSurface.g, root.colors.onSurface.b, 0.7)
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.Medium
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 20 }
            Rectangle {
                x: (parent.width - width) / 2
                width: parent.width * 0.25
                height: 1
                color: Qt.rgba(root.colors.onSurface.r, root.colors.onSurface.g, root.colors.onSurface.b, 0.2)
            }
            Item { width: 1; height: 16 }
            Item {
                width: parent.width
                height: bodyText.height
                ChangelogMarkdownText {
                    id: bodyText
                    objectName: "whatsNewBody"
                    x: 24
                    width: parent.width - 48
                    themeMode: root.themeMode
                    markdown: root.body
                    selectable: false
                }
            }
        }
    }

    // The top fade: the content dissolves into the sheet under the header (transparent at the
    // top edge, 15 %, 40 % and 70 % visible at the quarters, fully visible from 72 px down).
    Rectangle {
        objectName: "whatsNewFade"
        width: parent.width
        height: root.edge
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(root.sheetColor.r, root.sheetColor.g, root.sheetColor.b, 1) }
            GradientStop { position: 0.25; color: Qt.rgba(root.sheetColor.r, root.sheetColor.g, root.sheetColor.b, 0.85) }
            GradientStop { position: 0.5; color: Qt.rgba(root.sheetColor.r, root.sheetColor.g, root.sheetColor.b, 0.6) }
            GradientStop { position: 0.75; color: Qt.rgba(root.sheetColor.r, root.sheetColor.g, root.sheetColor.b, 0.3) }
            GradientStop { position: 1; color: Qt.rgba(root.sheetColor.r, root.sheetColor.g, root.sheetColor.b, 0) }
        }
    }

    Item {
        id: header
        objectName: "whatsNewHeader"
        width: parent.width
        height: 40 + 16
        TazelIcon {
            id: sparkle
            x: 16
            anchors.verticalCenter: closeButton.verticalCenter
            name: "auto_awesome_rounded"
            size: 24
            color: "#2196F3"
        }
        Text {
            objectName: "whatsNewTitle"
            x: sparkle.x + sparkle.width + 8
            width: closeButton.x - x - 8
            anchors.verticalCenter: closeButton.verticalCenter
            text: root.title
            color: root.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.Medium
            elide: Text.ElideRight
        }
        SecondaryButton {
            id: closeButton
            objectName: "whatsNewClose"
            x: parent.width - width - 8
            y: 8
            width: 40
            height: 40
            icon: "close"
            themeMode: root.themeMode
            action: root.close
        }
    }
}
