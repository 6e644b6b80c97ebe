import QtQuick
import Meridale

// What a route shows until its own page is built: the route's name on the page colour.
Rectangle {
    id: page
    property string title
    property string error
    property var routeState

    color: Theme.scaffoldBackground

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 8

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.title
            color: Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 22
            font.weight: Font.Bold
        }
        Text {
            width: parent.width
            visible: page.error !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.error
            color: Theme.colors.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }
}
