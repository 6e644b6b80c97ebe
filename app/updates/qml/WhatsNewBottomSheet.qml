import QtQuick
import Meridale

// A release note in a bottom sheet: the heading, its version and day, and its Markdown text,
// which scrolls when the sheet cannot grow any further.
Item {
    id: root
    objectName: "whatsNewSheet"
    property BottomSheetRoute sheet
    property string title
    property string version
    property string released
    property string body
    readonly property real padding: 24

    implicitHeight: header.implicitHeight + bodyText.implicitHeight + 3 * padding

    Column {
        id: header
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        spacing: 4

        Text {
            objectName: "whatsNewTitle"
            width: parent.width
            text: root.title
            color: Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 22
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "whatsNewVersion"
            width: parent.width
            text: root.version
            color: Theme.colors.primary
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "whatsNewReleased"
            width: parent.width
            visible: root.released !== ""
            text: root.released
            color: Theme.colors.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
    }

    Flickable {
        id: scroller
        anchors.top: header.bottom
        anchors.topMargin: root.padding
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.padding
        x: root.padding
        width: root.width - 2 * root.padding
        clip: true
        contentHeight: bodyText.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

        Text {
            id: bodyText
            objectName: "whatsNewBody"
            width: scroller.width
            text: root.body
            textFormat: Text.MarkdownText
            wrapMode: Text.Wrap
            color: Theme.colors.onSurface
            linkColor: Theme.colors.primary
            font.family: Theme.fontFamily
            font.pixelSize: 14
            // Notes come from the cloud: only web links are opened, never files or programs.
            onLinkActivated: function(link) {
                if (/^https:\/\//i.test(link)) Qt.openUrlExternally(link)
            }
        }
    }
}
