import QtQuick
import Meridale

// Minimize and close at the top right corner, 32 high, in black or white by the theme. Stands in
// for the kit's window buttons until they are built.
Row {
    id: buttons
    readonly property color ink: Theme.dark ? "white" : "black"
    height: 32

    Repeater {
        model: [{ icon: "remove", act: () => AppShell.minimize() },
                { icon: "close", act: () => AppShell.closeWindow() }]
        delegate: Rectangle {
            required property var modelData
            width: 46
            height: 32
            color: area.containsMouse ? Qt.rgba(buttons.ink.r, buttons.ink.g, buttons.ink.b, 0.1)
                                      : "transparent"
            TazelIcon {
                anchors.centerIn: parent
                name: parent.modelData.icon
                size: 16
                color: buttons.ink
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                onClicked: parent.modelData.act()
            }
        }
    }
}
