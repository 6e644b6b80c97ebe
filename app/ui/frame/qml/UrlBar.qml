import QtQuick
import QtQuick.Controls
import Meridale

// The router's location, editable: Enter goes to the typed location (replacing the page); an
// empty field goes nowhere. Follows every route change while shown.
Item {
    id: bar
    implicitHeight: 38
    readonly property alias text: field.text
    readonly property alias field: field

    function setUrl(url) { field.text = url }
    function pathOf(location) {
        const cut = location.search(/[?#]/)
        return cut < 0 ? location : location.substring(0, cut)
    }

    Connections {
        target: AppRouter
        function onChanged() {
            const path = bar.pathOf(AppRouter.location)
            if (path !== field.text) bar.setUrl(path)
        }
    }
    Component.onCompleted: setUrl(pathOf(AppRouter.location))

    TextField {
        id: field
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        leftPadding: 8 + 36
        rightPadding: 8
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: 13
        font.family: Theme.fontFamily
        color: Theme.colors.onSurface
        selectByMouse: true
        background: Rectangle {
            radius: 4
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, field.activeFocus ? 0.7 : 0.3)
        }
        Item {
            x: 8
            width: 36
            height: 36
            anchors.verticalCenter: parent.verticalCenter
            TazelIcon {
                anchors.centerIn: parent
                name: "open_in_browser"
                size: 16
                color: Theme.colors.onSurface
            }
        }
        onAccepted: {
            if (text !== "") AppRouter.go(text)
        }
    }
}
