import QtQuick
import Meridale

// The corner of the demo page where a developer switch would sit. This build shows nothing in
// either state and takes no room; it still follows the flag, so a later switch can appear here.
Item {
    id: root

    // The button it would show while developer mode is on.
    property Component iconButton
    readonly property bool devMode: DevMode.enabled

    width: 0
    height: 0
    implicitWidth: 0
    implicitHeight: 0
}
