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
            // Under a page of the root navigator the shell's pages are covered: out of the Tab order.
            enabled: current && rootNavigator.depth === 0
            opacity: current ? 1 : 0
            Behavior on opacity {
                enabled: routerView.animated
                NumberAnimation { duration: 200 }
            }

            // A shell's view is made when the shell is first shown and then kept: a start on
            // another shell never builds (nor paints) it.
            property bool shown: false
            readonly property bool current: AppRouter.activeShell === index
            onCurrentChanged: if (current) shown = true
            Component.onCompleted: shown = current

            Loader {
                anchors.fill: parent
                active: shellFrame.shown && shellFrame.modelData.url.toString() !== ""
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
        id: rootNavigator
        objectName: "navigator-root"
        anchors.fill: parent
        shell: -1
        visible: depth > 0
        animated: routerView.animated
    }
}
