import QtQuick

// The empty block at the bottom of scrolling pages: at least 24 high, `minHeight` when taller.
Item {
    property real minHeight: 0
    implicitHeight: Math.max(24, minHeight)
}
