import QtQuick
import QtQuick.Window
import Meridale

// The current tutorial sign on screen, an entry of the overlay layer: dims everything but a
// rounded cut-out over the sign's control, rings the control, and shows the sign's pop-over
// under it (above it when there is no room). It follows the control when it moves; when the
// control is gone the sign is discontinued. A press released on the control closes the sign and
// moves on to the next one; Escape dismisses it.
Item {
    id: entry
    property SignPostOverlay overlay: null
    property Item post: null
    property rect targetRect: Qt.rect(0, 0, 0, 0)
    property bool hasWaitedFirstFrame: false
    property bool measuring: false
    // Made with the entry: insets 16, closing in 300 ms, placed against `post`.
    property AnchoredOverlayController controller: null
    readonly property bool lit: controller !== null && controller.visible && !controller.isClosing
    readonly property alias popover: popover
    readonly property color primary: Theme.colors.primary

    function calculateRect() {
        if (!post || !post.visible || !post.Window.window || post.Window.window !== entry.Window.window)
            return null
        return post.mapToItem(entry, 0, 0, post.width, post.height)
    }
    // Measures the control again; a control that is gone discontinues the sign.
    function repositionRect() {
        if (!entry.Window.window) {
            targetRect = Qt.rect(0, 0, 0, 0)
            return false
        }
        const rect = calculateRect()
        if (rect) {
            targetRect = rect
            return true
        }
        if (overlay)
            overlay.discontinueCurrentSign()
        return false
    }
    function onNextFrame(step) {
        if (hasWaitedFirstFrame) {
            controller.runAfterFrame(step)
            return
        }
        controller.runAfterFrame(function() {
            controller.runAfterFrame(function() {
                entry.hasWaitedFirstFrame = true
                step()
            })
        })
    }
    function dismiss() {
        controller.closeThen(function() { if (entry.overlay) entry.overlay.dismissCurrent(entry.post) })
    }
    function next() {
        controller.closeThen(function() { if (entry.overlay) entry.overlay.nextSign() })
    }

    // Measures again after the next frame when the control's painted place differs.
    function checkTarget() {
        if (measuring || !visible)
            return
        const rect = calculateRect()
        if (rect && rect.x === targetRect.x && rect.y === targetRect.y
                && rect.width === targetRect.width && rect.height === targetRect.height)
            return
        measuring = true
        onNextFrame(function() {
            entry.measuring = false
            if (entry.Window.window && entry.repositionRect())
                controller.recalculatePosition()
        })
    }
    // Follows the control's painted place (checked after each frame), and its leaving.
    Connections {
        target: entry.Window.window
        function onAfterAnimating() { entry.checkTarget() }
    }
    Connections {
        target: entry.post
        function onVisibleChanged() { entry.checkTarget() }
    }
    // Escape closes the sign on screen as it closes any pop-over, wherever the focus is; once no
    // sign is shown the key reaches the focused control again.
    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: entry.lit
        onActivated: entry.dismiss()
    }
    // Tab reaches the sign right after its control, where it stands, not last in the window.
    SignPostTabOrder {
        post: entry.post
        sign: popover
        active: entry.lit
    }
    onPostChanged: checkTarget()
    Component.onCompleted: controller.runAfterFrame(function() { entry.repositionRect() })
    Component.onDestruction: controller.dispose()

    Rectangle {
        objectName: "ring"
        x: entry.targetRect.x
        y: entry.targetRect.y
        width: entry.targetRect.width
        height: entry.targetRect.height
        color: "transparent"
        radius: entry.post && entry.post.stadium ? height / 2 : 16
        border.width: 1
        border.color: Qt.rgba(entry.primary.r, entry.primary.g, entry.primary.b, entry.lit ? 0.5 : 0)
        Behavior on border.color { ColorAnimation { duration: 300 } }
    }

    SignPostDim {
        objectName: "dim"
        anchors.fill: parent
        cutout: entry.targetRect
        radius: 16
        color: Qt.rgba(0, 0, 0, entry.lit ? 0.5 : 0)
        Behavior on color { ColorAnimation { duration: 300 } }
        // A press released on the ringed control (which gets it too) moves on.
        onCutoutTapped: entry.next()
    }

    AnchoredOverlay {
        id: popover
        anchors.fill: parent
        inline: true
        controller: entry.controller
        radius: 16
        borderColor: Qt.rgba(entry.primary.r, entry.primary.g, entry.primary.b, 0.5)
        borderWidth: 1
        insets: 16
        desiredOverlayWidth: 300
        closeOnOutsideTap: false
        scrollable: false
        keyAnchorWithSpawnBox: false
        bobbing: entry.post ? entry.post.bobbing : false
        content: entry.post ? entry.post.content : null
        contentProperties: ({ dismiss: entry.dismiss, next: entry.next })
        anchor: Component {
            Item {
                objectName: "signTarget"
                x: entry.targetRect.x - 4
                y: entry.targetRect.y - 4
                width: entry.targetRect.width
                height: entry.targetRect.height
            }
        }
    }
}
