import QtQuick

// On a window wider than 600, the page sits top-centre, at most 360 wide (the default window's
// width) when `constrainWidth` holds, on an area filled with `color`; otherwise it is left as is.
Item {
    id: wrapper
    property bool constrainWidth: true
    property var color: undefined
    default property alias content: slot.data
    readonly property bool wide: width > 600
    readonly property real childWidth: slot.width

    Rectangle {
        anchors.fill: parent
        visible: wrapper.wide && wrapper.color !== undefined
        color: wrapper.color !== undefined ? wrapper.color : "transparent"
    }
    Item {
        id: slot
        width: wrapper.wide && wrapper.constrainWidth ? Math.min(360, wrapper.width) : wrapper.width
        height: wrapper.height
        x: Math.round((wrapper.width - width) / 2)
    }
}
