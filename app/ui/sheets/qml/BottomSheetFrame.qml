import QtQuick
import Meridale

// One bottom sheet over the pages: a barrier that fades in with the sheet and takes every input
// below it, and the sheet rising from the bottom edge with its content. Made by BottomSheetHost.
FocusScope {
    id: frame
    objectName: "bottomSheetFrame"
    required property BottomSheetRoute route
    required property BottomSheetHost host
    readonly property var colors: host.themeMode === BottomSheetHost.Light ? Theme.lightColors
                                  : host.themeMode === BottomSheetHost.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property color barrierBase: colors.surfaceContainerLow.a > 0 ? colors.surfaceContainerLow
                                                                          : colors.surface
    // The barrier is fully there once the sheet reaches its lowest resting point.
    readonly property real shown: Math.max(0, Math.min(1, route.position / route.lowestSnap))
    property alias sheet: sheet
    property alias content: loader

    anchors.fill: parent
    focus: true

    Keys.onEscapePressed: route.dismiss()

    // The keyboard stays in the top sheet while it is open, never on the page behind the barrier.
    Keys.onTabPressed: (event) => { event.accepted = trap.focusEdge(true) }
    Keys.onBacktabPressed: (event) => { event.accepted = trap.focusEdge(false) }
    function onTop() {
        const siblings = frame.parent ? frame.parent.children : []
        for (let i = 0; i < siblings.length; ++i) {
            const other = siblings[i]
            if (other !== frame && other.objectName === frame.objectName && other.visible && other.z > frame.z)
                return false
        }
        return true
    }
    FocusTrap {
        id: trap
        scope: frame
        active: frame.visible && !frame.route.closing && frame.onTop()
    }

    Rectangle {
        id: barrier
        objectName: "barrier"
        anchors.fill: parent
        color: Qt.rgba(frame.barrierBase.r, frame.barrierBase.g, frame.barrierBase.b, 0.7)
        opacity: frame.shown

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onClicked: frame.route.dismiss()
            onWheel: function(wheel) { wheel.accepted = true }
        }
    }

    Item {
        id: sheet
        objectName: "sheet"
        // Wide windows keep the sheet at a readable width, centred.
        width: Math.min(frame.width, 640)
        x: (frame.width - width) / 2
        readonly property real maxHeight: Math.max(0, frame.height - frame.host.topInset)
        readonly property real wanted: loader.item ? loader.item.implicitHeight : 0
        height: Math.min(wanted, maxHeight)
        // What lies inside the window at rest: all of the sheet, or at a lower snap point the
        // part above the window's edge (a drag between the snap points shows more or less).
        readonly property real shownHeight: height * Math.max(frame.route.lowestSnap,
                                                              Math.min(1, frame.route.position))
        // Content that scrolls in the height it is given says so with `scrollsItself`; other
        // content keeps its own height and scrolls in the sheet where that is taller.
        readonly property bool contentScrolls: loader.item !== null && loader.item.scrollsItself === true
        y: frame.height - height * frame.route.position

        Binding {
            target: frame.route
            property: "sheetHeight"
            value: sheet.height
        }

        // Presses on the sheet stay with the sheet.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: function(wheel) { wheel.accepted = true }
        }

        BottomSheetSurface {
            anchors.fill: parent
            color: frame.route.hasBackgroundColor ? frame.route.backgroundColor : frame.colors.surface
            radius: frame.route.radius
        }

        Flickable {
            id: scroller
            objectName: "sheetScroller"
            width: parent.width
            height: sheet.shownHeight
            contentWidth: width
            contentHeight: loader.height
            interactive: contentHeight > height + 0.5
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Loader {
                id: loader
                // The field a content opens with the focus in (`focus: true`) takes the keys at once.
                focus: true
                width: scroller.width
                height: sheet.contentScrolls ? scroller.height : Math.max(scroller.height, sheet.wanted)
                sourceComponent: frame.route.builder
                onLoaded: {
                    const values = frame.route.contentProperties
                    for (const key in values) item[key] = values[key]
                    if (item.hasOwnProperty("sheet")) item.sheet = frame.route
                }
            }
        }

        DragHandler {
            id: drag
            target: null
            enabled: frame.route.draggable && !frame.route.closing
            xAxis.enabled: false
            property real last: 0
            onActiveChanged: {
                if (active) {
                    last = 0
                    frame.route.beginDrag()
                } else {
                    frame.route.endDrag(centroid.velocity.y)
                }
            }
            onTranslationChanged: {
                if (!active) return
                frame.route.dragBy(translation.y - last)
                last = translation.y
            }
        }
    }
    // Dropdown menus and pop-overs of the sheet's content, over the sheet: the layer of the pages
    // lies under it.
    OverlayLayer {
        objectName: "sheetOverlayLayer"
        anchors.fill: parent
    }
}
