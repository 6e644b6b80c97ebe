import QtQuick
import Meridale

// The routed pages: one navigator per shell, only the active shell shown, each shell's view
// beneath its pages; the root navigator with the error page above them all.
Item {
    id: routerView
    property bool animated: true

    Repeater {
        model: AppRouter.shells
        delegate: Item {
            id: shellFrame
            required property var modelData
            required property int index
            anchors.fill: parent
            visible: opacity > 0
            opacity: AppRouter.activeShell === index ? 1 : 0
            Behavior on opacity {
                enabled: routerView.animated
                NumberAnimation { duration: 200 }
            }

            Loader {
                anchors.fill: parent
                active: shellFrame.modelData.url.toString() !== ""
                source: shellFrame.modelData.url
            }
            NavigatorView {
                objectName: "navigator-" + shellFrame.modelData.navigator
                anchors.fill: parent
                shell: shellFrame.index
                animated: routerView.animated
            }
        }
    }

    NavigatorView {
        objectName: "navigator-root"
        anchors.fill: parent
        shell: -1
        visible: depth > 0
        animated: routerView.animated
    }
}
