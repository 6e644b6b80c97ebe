import QtQuick
import Meridale

// The theme-mode store's floating bubble (switched on from the developer page): a tap flips
// between the light and the dark theme. It can be dragged out of the way.
Item {
    id: bubble
    visible: InfoContext.themeBubble
    width: 48
    height: 48
    x: parent ? parent.width - width - 24 : 0
    y: parent ? parent.height - height - 24 : 0

    TazelIconButton {
        objectName: "themeBubbleButton"
        anchors.fill: parent
        padding: 12
        size: 24
        radius: 24
        icon: Theme.dark ? "light_mode" : "dark_mode"
        foregroundColor: Theme.colors.onPrimaryContainer
        backgroundColor: Theme.colors.primaryContainer
        tooltip: ""
        action: () => SettingsContext.setThemeMode(Theme.dark ? 0 : 1)
    }
    DragHandler { target: bubble }
}
