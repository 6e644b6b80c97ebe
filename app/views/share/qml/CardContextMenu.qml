import QtQuick
import QtQuick.Controls
import Meridale

// A card's context menu: a secondary click or a long press over the card opens its entries with
// a preview beside them; a tap on the preview runs `previewAction`. Nothing opens while
// `allowed` is false. Lies over the card and lets every other press through.
Item {
    id: menu
    // [{text, action}], in order.
    property var entries: []
    property Component preview: null
    property var previewAction: null
    property bool allowed: true
    property var colors: Theme.colors
    readonly property alias popup: popup

    function openAt(x, y) {
        if (!menu.allowed || menu.entries.length === 0) return false
        const overlay = Overlay.overlay
        if (!overlay) return false
        const at = menu.mapToItem(overlay, x, y)
        popup.parent = overlay
        popup.x = Math.max(8, Math.min(at.x, overlay.width - popup.implicitWidth - 8))
        popup.y = Math.max(8, Math.min(at.y, overlay.height - popup.implicitHeight - 8))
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
        padding: 0
        background: Item {}
        Row {
            spacing: 12
            Item {
                id: previewBox
                visible: previewLoader.status === Loader.Ready
                width: previewLoader.item ? previewLoader.item.width * previewBox.fit : 0
                height: previewLoader.item ? previewLoader.item.height * previewBox.fit : 0
                readonly property real fit: previewLoader.item && previewLoader.item.height > 0
                                            ? Math.min(1, 480 / previewLoader.item.height) : 1
                Loader {
                    id: previewLoader
                    objectName: "contextMenuPreview"
                    active: popup.opened
                    sourceComponent: menu.preview
                    scale: previewBox.fit
                    transformOrigin: Item.TopLeft
                }
                TapHandler { onTapped: menu.run(menu.previewAction) }
            }
            Rectangle {
                width: 200
                height: entryColumn.implicitHeight + 8
                radius: 12
                color: menu.colors.surfaceContainerHigh
                Column {
                    id: entryColumn
                    y: 4
                    width: parent.width
                    Repeater {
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
                                action: function() { menu.run(parent.modelData.action) }
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                x: 16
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
