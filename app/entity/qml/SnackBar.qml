import QtQuick
import Meridale

// A message at the bottom of a page for 4 s, clipped with hard edges.
Rectangle {
    id: bar
    property var colors: Theme.colors
    function show(message) { label.text = message; visible = true; timer.restart() }
    visible: false
    height: label.implicitHeight + 28
    color: colors.inverseSurface
    Text {
        id: label
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
        color: bar.colors.surface
        font.family: Theme.fontFamily
        font.pixelSize: 14
        wrapMode: Text.Wrap
    }
    Timer { id: timer; interval: 4000; onTriggered: bar.visible = false }
}
