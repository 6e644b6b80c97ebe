import QtQuick
import Meridale

// A message at the bottom of a first-run page: 4 s unless the page asks for another time.
Rectangle {
    id: bar
    property int duration: 4000
    readonly property alias text: label.text
    function show(message) {
        if (!message)
            return
        label.text = message
        visible = true
        timer.restart()
    }
    objectName: "snackBar"
    visible: false
    z: 10
    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
    height: label.implicitHeight + 28
    color: Theme.colors.inverseSurface
    Text {
        id: label
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
        color: Theme.colors.inverseOnSurface
        font.family: Theme.fontFamily
        font.pixelSize: 14
        wrapMode: Text.Wrap
    }
    Timer { id: timer; interval: bar.duration; onTriggered: bar.visible = false }
}
