import QtQuick
import QtQuick.Controls
import Meridale

// A card's context menu: a secondary click or a long press over the card opens its entries with
// a preview beside them (above them in a narrow window); a tap on the preview runs
// `previewAction`. Nothing opens while `allowed` is false. It lies under the card's content, so
// the controls on the card (a slider, a switch, a title) keep their presses; a host whose
// control takes the press itself opens it with `openAt` (a slider held still). It reads in the
// card's direction: right to left, the preview lies at the right of the entries (above them,
// aligned to the right, in a narrow window), each entry's text at its right, and the menu opens
// leftwards from where it was asked for.
Item {
    id: menu
    // [{text, action}], in order.
    property var entries: []
    property Component preview: null
    property var previewAction: null
    property bool allowed: true
    property var colors: Theme.colors
    readonly property alias popup: popup
    // Where the menu opens: the window's pop-up layer unless an item is given.
    property Item openIn: null

    // Fits the preview and the entries in the window: side by side where there is room, the
    // preview above the entries where not, the preview scaled down to what is left.
    readonly property real margin: 8
    readonly property real gap: 12
    readonly property real entriesWidth: 200
    readonly property real entriesHeight: entryColumn.implicitHeight + 8
    property real areaWidth: 0
    property real areaHeight: 0
    readonly property real previewWidth: previewLoader.item ? previewLoader.item.width : 0
    readonly property real previewHeight: previewLoader.item ? previewLoader.item.height : 0
    readonly property bool sideBySide: areaWidth - 2 * margin >= previewWidth + gap + entriesWidth
    readonly property real fit: {
        if (previewWidth <= 0 || previewHeight <= 0) return 1
        const maxWidth = sideBySide ? areaWidth - 2 * margin - gap - entriesWidth : areaWidth - 2 * margin
        const maxHeight = sideBySide ? Math.min(480, areaHeight - 2 * margin)
                                     : Math.min(480, areaHeight - 2 * margin - gap - entriesHeight)
        return Math.max(0.1, Math.min(1, maxWidth / previewWidth, maxHeight / previewHeight))
    }

    function openAt(x, y) {
        if (!menu.allowed || menu.entries.length === 0) return false
        const overlay = menu.openIn || Overlay.overlay
        if (!overlay) return false
        const at = menu.mapToItem(overlay, x, y)
        popup.parent = overlay
        menu.areaWidth = overlay.width
        menu.areaHeight = overlay.height
        popup.anchorX = at.x
        popup.anchorY = at.y
        popup.open()
        return true
    }
    function run(action) {
        popup.close()
        if (action) action()
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: (mouse) => menu.openAt(mouse.x, mouse.y)
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onLongPressed: menu.openAt(point.position.x, point.position.y)
    }

    Popup {
        id: popup
        objectName: "cardContextMenu"
        modal: true
        dim: true
        // Keys go to the menu while it is open (Escape closes it, Tab stays in it) and back to
        // what had them when it closes.
        focus: true
        property Item opener: null
        onAboutToShow: opener = menu.Window.window ? menu.Window.window.activeFocusItem : null
        onOpened: if (entryRepeater.count > 0) entryRepeater.itemAt(0).children[0].forceActiveFocus(Qt.TabFocusReason)
        onClosed: {
            if (opener) opener.forceActiveFocus(Qt.OtherFocusReason)
            opener = null
        }
        padding: 0
        background: Item {}
        property real anchorX: 0
        property real anchorY: 0
        // Where it was asked for (its end there when right to left), moved just enough to lie
        // wholly inside the window.
        x: Math.max(menu.margin, Math.min(menu.LayoutMirroring.enabled ? anchorX - implicitWidth : anchorX,
                                          menu.areaWidth - implicitWidth - menu.margin))
        y: Math.max(menu.margin, Math.min(anchorY, menu.areaHeight - implicitHeight - menu.margin))
        Grid {
            // The window's pop-up layer lies outside the card's part of the window.
            LayoutMirroring.enabled: menu.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true
            columns: menu.sideBySide ? 2 : 1
            spacing: menu.gap
            Item {
                id: previewBox
                visible: previewLoader.status === Loader.Ready
                width: menu.previewWidth * menu.fit
                height: menu.previewHeight * menu.fit
                Loader {
                    id: previewLoader
                    objectName: "contextMenuPreview"
                    active: popup.opened
                    sourceComponent: menu.preview
                    scale: menu.fit
                    transformOrigin: Item.TopLeft
                }
                TapHandler { onTapped: menu.run(menu.previewAction) }
            }
            Rectangle {
                objectName: "contextMenuEntries"
                width: menu.entriesWidth
                height: menu.entriesHeight
                radius: 12
                color: menu.colors.surfaceContainerHigh
                Column {
                    id: entryColumn
                    y: 4
                    width: parent.width
                    Accessible.role: Accessible.PopupMenu
                    Repeater {
                        id: entryRepeater
                        model: menu.entries
                        delegate: Item {
                            required property var modelData
                            objectName: "contextEntry_" + modelData.text
                            width: entryColumn.width
                            height: 40
                            TazelWell {
                                anchors.fill: parent
                                color: "transparent"
                                radius: 8
                                Accessible.role: Accessible.MenuItem
                                Accessible.name: parent.modelData.text
                                // Up and Down walk the entries as Tab does.
                                Keys.onDownPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                                Keys.onUpPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                                action: function() { menu.run(parent.modelData.action) }
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                anchors.left: parent.left
                                anchors.leftMargin: 16
                                text: parent.modelData.text
                                color: menu.colors.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                            }
                        }
                    }
                }
            }
        }
    }
}
