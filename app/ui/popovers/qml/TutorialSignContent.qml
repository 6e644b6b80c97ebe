import QtQuick
import Meridale

// What a tutorial sign's pop-over holds: its title, its description and, at the end, the link
// that acknowledges it.
Column {
    id: content
    property string title: ""
    property string description: ""
    // Given by the sign's entry.
    property var dismiss: null
    property var next: null
    width: parent ? parent.width : 300
    spacing: 8
    // Read as one when the focus comes to it.
    Accessible.role: Accessible.Grouping
    Accessible.name: content.title
    Accessible.description: content.description

    Text {
        x: 16
        width: content.width - 32
        topPadding: 16
        text: content.title
        wrapMode: Text.Wrap
        color: Theme.colors.primaryInk
        font.family: Theme.fontFamily
        font.pixelSize: 16
        font.weight: 600
    }
    Column {
        x: 16
        width: content.width - 16 - 8
        bottomPadding: 8
        Text {
            width: parent.width
            text: content.description
            wrapMode: Text.Wrap
            color: Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.Medium
        }
        LinkButton {
            objectName: "signDismiss"
            anchors.right: parent.right
            text: Popovers.dismissLabel(content)
            foregroundColor: Theme.colors.primaryInk
            fontSize: 12
            hapticFeedback: true
            action: function() { if (content.dismiss) content.dismiss() }
        }
    }
}
