import QtQuick

// The empty block at the bottom of scrolling pages: at least 24 high, `minHeight` when taller.
// It has a width of its own: a column leaves out a child without width or height, and the
// block would then take no room.
Item {
    property real minHeight: 0
    implicitWidth: 1
    implicitHeight: Math.max(24, minHeight)
}
