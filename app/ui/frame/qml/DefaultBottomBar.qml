import QtQuick
import Meridale

// The app bar's row: the start control (share 1, centre-start), the title when given (share 2,
// centred, a heading), the actions (share 1, packed at the end): 1 : 2 : 1, or 1 : 1 without a
// title.
Item {
    id: row
    property Item leading: null
    property var title: undefined
    property list<Item> actions
    property color textColor: Theme.colors.onSurface
    readonly property bool hasTitle: title !== undefined && title !== null
    readonly property real share: width / (hasTitle ? 4 : 2)
    readonly property alias titleItem: titleText
    readonly property alias leadingSlot: leadingSlot
    readonly property alias actionsSlot: actionsSlot

    onLeadingChanged: {
        if (!leading) return
        leading.parent = leadingSlot
        // Mirrored with the layout: at the slot's right edge in a right-to-left language.
        leading.anchors.left = leadingSlot.left
        leading.anchors.verticalCenter = leadingSlot.verticalCenter
    }

    // The start control stands at the start of the reading direction, the actions at its end.
    Item {
        id: leadingSlot
        objectName: "leadingSlot"
        x: row.LayoutMirroring.enabled ? row.width - width : 0
        width: row.share
        height: row.height
    }
    Text {
        id: titleText
        objectName: "appBarTitle"
        visible: row.hasTitle
        x: row.share
        width: row.hasTitle ? 2 * row.share : 0
        height: row.height
        text: row.hasTitle ? row.title : ""
        color: row.textColor
        font.family: Theme.fontFamily
        font.pixelSize: 16
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Item {
        id: actionsSlot
        objectName: "actionsSlot"
        x: row.LayoutMirroring.enabled ? 0 : row.width - row.share
        width: row.share
        height: row.height
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            children: row.actions
        }
    }
}
