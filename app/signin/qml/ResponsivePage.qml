import QtQuick

// Wide windows get a centred column at most `breakpoint` wide that scrolls, inside a frame at
// most `maxWidth` wide; windows up to `breakpoint` get the child alone. The child is the same
// item in both layouts, so it keeps its state when the window crosses the breakpoint.
Item {
    id: page
    default property Item child
    property real breakpoint: 800
    // The flexible part's share of the frame's row; it is the only part.
    property int contentFlex: 1
    // None (0 or less): the frame takes the available width.
    property real maxWidth: 0
    readonly property bool wide: !isNaN(width) && width > breakpoint
    readonly property real frameWidth: maxWidth > 0 ? Math.min(maxWidth, width) : width

    onChildChanged: if (child) child.parent = holder

    Item {
        id: frame
        objectName: "frame"
        width: page.wide ? page.frameWidth : page.width
        height: page.height
        anchors.horizontalCenter: page.horizontalCenter

        Flickable {
            id: scroller
            anchors.fill: parent
            interactive: page.wide
            clip: page.wide
            contentWidth: width
            contentHeight: page.wide ? Math.max(height, holder.height) : height
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds

            Item {
                id: holder
                objectName: "holder"
                width: page.wide ? Math.min(page.breakpoint, frame.width) : frame.width
                height: page.wide ? (page.child ? page.child.implicitHeight : 0) : frame.height
                x: (frame.width - width) / 2
                y: page.wide ? Math.max(0, (scroller.height - height) / 2) : 0
            }
        }
    }

    // The child fills its holder in both layouts.
    Binding { target: page.child; property: "width"; value: holder.width; when: page.child !== null }
    Binding { target: page.child; property: "height"; value: holder.height; when: page.child !== null }
}
