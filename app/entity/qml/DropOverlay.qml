import QtQuick
import QtQuick.Shapes
import Meridale

// Shown while a picture is dragged over a drop region: a dashed primary outline (2 px, 8 on and
// 4 off) around the primary colour at 35 %, with an upload disc and a pill of text.
Item {
    id: overlay
    property var colors: Theme.colors
    property string text: ""

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Qt.rgba(overlay.colors.primary.r, overlay.colors.primary.g, overlay.colors.primary.b, 0.35)
    }
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: overlay.colors.primary
            strokeWidth: 2
            strokeStyle: ShapePath.DashLine
            dashPattern: [4, 2]
            capStyle: ShapePath.FlatCap
            fillColor: "transparent"
            startX: 1; startY: 1
            PathLine { x: overlay.width - 1; y: 1 }
            PathLine { x: overlay.width - 1; y: overlay.height - 1 }
            PathLine { x: 1; y: overlay.height - 1 }
            PathLine { x: 1; y: 1 }
        }
    }
    Column {
        anchors.centerIn: parent
        spacing: 8
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48; height: 48; radius: 24
            color: overlay.colors.primary
            TazelIcon { anchors.centerIn: parent; name: "cloud_upload"; size: 24; color: overlay.colors.onPrimary }
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: label.implicitWidth + 20; height: 28; radius: 14
            color: overlay.colors.surface
            Text { id: label; anchors.centerIn: parent; text: overlay.text; color: overlay.colors.onSurface; font.family: Theme.fontFamily; font.pixelSize: 13 }
        }
    }
}
