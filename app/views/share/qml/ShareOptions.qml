import QtQuick
import Meridale

// The two groups of a share sheet: COPY OPTIONS (as image, as text) and SHARE OPTIONS (as
// image, as text), each a row of two equal buttons.
Column {
    id: options
    property var texts: ({})
    property var colors: Theme.colors
    // The buttons' look: the theme in effect, or the light or dark one of the sheet's colours.
    property int themeMode: TazelWellSurface.InEffect
    property var copyImage: null
    property var copyText: null
    property var shareImage: null
    property var shareText: null
    // A thin line between the two share buttons.
    property bool shareDivider: false
    spacing: 8

    component Heading: Text {
        width: parent ? parent.width : 0
        horizontalAlignment: Text.AlignLeft
        color: options.colors.onSurfaceVariant
        font.family: Theme.fontFamily
        font.pixelSize: 11
        // Spaced letters would tear apart a script that joins its letters.
        font.letterSpacing: Localization.joinedScript ? 0 : 1.2
        font.weight: Font.DemiBold
    }

    Heading { text: options.texts.entityCopyOptionsHeading || "" }
    Row {
        width: parent.width
        spacing: 8
        SecondaryButton {
            objectName: "copyAsImage"
            width: (parent.width - 8) / 2
            fillWidth: true
            shrinkToFit: true
            themeMode: options.themeMode
            icon: "content_copy"
            text: options.texts.entityCopyAsImageAction || ""
            action: options.copyImage
        }
        SecondaryButton {
            objectName: "copyAsText"
            width: (parent.width - 8) / 2
            fillWidth: true
            shrinkToFit: true
            themeMode: options.themeMode
            icon: "content_copy"
            text: options.texts.entityCopyAsTextAction || ""
            action: options.copyText
        }
    }
    Heading { text: options.texts.entityShareOptionsHeading || "" }
    Row {
        width: parent.width
        spacing: options.shareDivider ? 4 : 8
        SecondaryButton {
            objectName: "shareAsImage"
            width: (parent.width - 8) / 2
            fillWidth: true
            shrinkToFit: true
            themeMode: options.themeMode
            icon: "share"
            text: options.texts.entityShareAsImageAction || ""
            action: options.shareImage
        }
        Rectangle {
            visible: options.shareDivider
            width: 0.5
            height: 24
            anchors.verticalCenter: parent.verticalCenter
            color: Qt.rgba(options.colors.onSurface.r, options.colors.onSurface.g, options.colors.onSurface.b, 0.3)
        }
        SecondaryButton {
            objectName: "shareAsText"
            width: (parent.width - 8) / 2
            fillWidth: true
            shrinkToFit: true
            themeMode: options.themeMode
            icon: "share"
            text: options.texts.entityShareAsTextAction || ""
            action: options.shareText
        }
    }
}
