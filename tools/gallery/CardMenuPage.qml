import QtQuick
import Meridale

// A card on home with its context menu open (as a secondary click over its header opens it):
// the passport as the preview above the entries in the default 360 px window; right to left the
// preview, the entries and their texts are mirrored. The menu opens inside the page's window
// frame rather than the gallery's pop-up layer, without its dimming.
Rectangle {
    id: page
    property bool dark: false
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    width: content.width + 32
    height: content.height + 32
    color: colors.surface

    Column {
        id: content
        x: 16
        y: 16
        spacing: 8
        Text {
            text: "Card context menu (" + (page.dark ? "dark" : "light") + ")"
            color: page.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Rectangle {
            id: frame
            width: 360
            height: 700
            color: page.colors.surface
            border.color: page.colors.outlineVariant
            clip: true
            EffectiveTimeControlsProvider {
                width: 360
                height: card.height
                y: 80
                EntityCard {
                    id: card
                    width: 360
                    dark: page.dark
                    margin: ({left: 10, top: 4, right: 10, bottom: 4})
                    enableContextMenu: true
                    sliderSlid: function() {}
                    entity: ({id: "m1", owner: "u", roles: {u: "owner"}, name: "Aiko",
                              colorKey: "lavender", iconKey: "face2",
                              userLocation: {type: "timezone", timezone: "Asia/Tokyo",
                                             latitude: 35.68, longitude: 139.69}})
                }
            }
        }
    }

    function hookOf(item) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.objectName === "contextMenuHook") return child
            const found = hookOf(child)
            if (found) return found
        }
        return null
    }
    Timer {
        interval: 50
        running: true
        onTriggered: {
            const hook = page.hookOf(card)
            if (!hook || !hook.item) { restart(); return }
            hook.item.openIn = frame
            hook.item.colors = page.colors
            hook.item.popup.modal = false
            hook.item.popup.dim = false
            hook.item.popup.closePolicy = 0
            hook.item.openAt(hook.item.width * 0.3, 12)
        }
    }
}
