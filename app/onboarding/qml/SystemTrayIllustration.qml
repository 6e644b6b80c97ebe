import QtQuick
import Meridale

// A desktop corner: the taskbar with the tray, and the small window that opens beside its icon.
Item {
    id: art
    readonly property color ink: Theme.colors.onSurface
    clip: true

    Rectangle {
        id: desk
        anchors { right: parent.right; bottom: parent.bottom }
        width: Math.min(parent.width, 420)
        height: Math.min(parent.height, 300)
        radius: 12
        color: Qt.rgba(1, 1, 1, 0.35)
        border.color: Qt.rgba(art.ink.r, art.ink.g, art.ink.b, 0.2)

        Rectangle {
            id: taskbar
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 36
            color: Qt.rgba(0.1, 0.1, 0.12, 0.85)
            Row {
                anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                spacing: 10
                Repeater {
                    model: 3
                    Rectangle { width: 12; height: 12; radius: 3; color: Qt.rgba(1, 1, 1, 0.45) }
                }
                Rectangle {
                    objectName: "trayIcon"
                    width: 16; height: 16; radius: 8
                    color: "#FF9544"
                }
            }
        }
        Rectangle {
            anchors { right: parent.right; bottom: taskbar.top; margins: 10 }
            width: Math.min(parent.width * 0.45, 170)
            height: Math.min(parent.height - 56, 190)
            radius: 10
            gradient: Gradient {
                GradientStop { position: 0; color: "#7AB8F5" }
                GradientStop { position: 1; color: "#FFD59A" }
            }
            Column {
                anchors { fill: parent; margins: 10 }
                spacing: 8
                Repeater {
                    model: 3
                    Rectangle { width: parent.width; height: 28; radius: 8; color: Qt.rgba(1, 1, 1, 0.55) }
                }
            }
        }
    }
}
