import QtQuick
import Meridale

// An anchor (the control that opens a pop-over) with its pop-over: `anchor` builds the control,
// which opens the pop-over with `open()` (its own `open` property, when it has one, is set to
// that); `content` builds what the pop-over holds (its `close` property, when it has one, closes
// it). Shown in the nearest overlay layer, or inline in a stack around the anchor, where it opens
// by itself one frame after it is made.
Item {
    id: overlay
    property Component anchor: null
    property Component content: null
    // Set on the content once it is made.
    property var contentProperties: ({})
    // A controller to use; without one the overlay makes (and disposes) its own.
    property AnchoredOverlayController controller: null
    property real radius: 8
    property color borderColor: "transparent"
    property real borderWidth: 0
    property color fillColor: Theme.colors.surface
    property var insets: undefined
    property var desiredOverlayWidth: undefined
    property bool closeOnOutsideTap: true
    property bool scrollable: true
    property bool keyAnchorWithSpawnBox: true
    property bool inline: false
    property bool bobbing: false
    readonly property AnchoredOverlayController effectiveController: controller ? controller : ownController
    property AnchoredOverlayController ownController: null
    readonly property Item anchorItem: anchorLoader.item
    // The pop-over on screen (an AnchoredPopover), or none.
    property Item popover: null
    property bool isEntryShown: false
    // The layer the pop-over was put in.
    property OverlayLayer hostLayer: null

    implicitWidth: anchorLoader.implicitWidth
    implicitHeight: anchorLoader.implicitHeight

    function ensureController() {
        if (!controller && !ownController)
            ownController = controllerComponent.createObject(overlay, { insets: insets, desiredOverlayWidth: desiredOverlayWidth })
        return effectiveController
    }
    function open() { return ensureController().show() }

    function createOverlay() {
        if (inline) {
            isEntryShown = true
            return
        }
        destroyOverlay()
        hostLayer = Popovers.layerOf(overlay)
        if (!hostLayer) {
            console.warn("AnchoredOverlay: no overlay hostLayer above", overlay)
            return
        }
        popover = popoverComponent.createObject(null)
        hostLayer.insert(popover)
    }

    function destroyOverlay() {
        if (inline) {
            isEntryShown = false
            return
        }
        if (!popover)
            return
        if (hostLayer)
            hostLayer.remove(popover)
        popover.active = false
        popover.destroy()
        popover = null
    }

    Component {
        id: controllerComponent
        AnchoredOverlayController {}
    }
    Component {
        id: popoverComponent
        AnchoredPopover {
            controller: overlay.effectiveController
            content: overlay.content
            contentProperties: overlay.contentProperties
            radius: overlay.radius
            borderColor: overlay.borderColor
            borderWidth: overlay.borderWidth
            fillColor: overlay.fillColor
            insets: overlay.insets
            desiredOverlayWidth: overlay.desiredOverlayWidth
            closeOnOutsideTap: overlay.closeOnOutsideTap
            scrollable: overlay.scrollable
            bobbing: overlay.bobbing
        }
    }

    Connections {
        target: overlay.effectiveController
        function onVisibleChanged() {
            if (overlay.effectiveController.visible)
                overlay.createOverlay()
            else
                overlay.destroyOverlay()
        }
    }
    onDesiredOverlayWidthChanged: if (effectiveController) effectiveController.desiredOverlayWidth = desiredOverlayWidth

    Loader {
        id: anchorLoader
        sourceComponent: overlay.anchor
        width: overlay.inline ? implicitWidth : overlay.width
        height: overlay.inline ? implicitHeight : overlay.height
        onLoaded: {
            if (item.open !== undefined)
                item.open = function() { return overlay.open() }
            if (overlay.keyAnchorWithSpawnBox && overlay.effectiveController)
                overlay.effectiveController.spawnBox = item
        }
    }

    Loader {
        id: inlineEntry
        anchors.fill: parent
        active: overlay.inline && overlay.isEntryShown
        sourceComponent: popoverComponent
        onLoaded: overlay.popover = item
    }

    Component.onCompleted: {
        ensureController()
        if (keyAnchorWithSpawnBox && anchorLoader.item)
            effectiveController.spawnBox = anchorLoader.item
        if (desiredOverlayWidth !== undefined)
            effectiveController.desiredOverlayWidth = desiredOverlayWidth
        if (inline) {
            effectiveController.runAfterFrame(function() {
                overlay.effectiveController.show()
                overlay.createOverlay()
            })
        }
    }
    Component.onDestruction: {
        if (!inline && popover) {
            if (hostLayer)
                hostLayer.remove(popover)
            popover.active = false
            popover.destroy()
            popover = null
        }
        if (ownController)
            ownController.dispose()
    }
}
