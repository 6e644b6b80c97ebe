import QtQuick
import QtQuick.Controls
import Meridale

// The open dropdown: a modal entry of the overlay layer. Its transparent barrier (or Escape)
// dismisses it; the menu below the button fades in, its background grows from one row, the rows
// appear one after another; picking a row closes it with that row. Opening and closing take
// 300 ms.
FocusScope {
    id: route
    property DropdownCore core: null
    property int direction: 0
    property bool rightToLeft: false
    property Component searchField: null
    property color menuColor: Theme.colors.surface
    property color borderColor: "transparent"
    property real borderWidth: 0
    property real radius: 4
    property bool shadows: true
    property var selectedItemColor: undefined
    property var selectedItemTextColor: undefined
    property color textColor: Theme.colors.onSurface
    property string dismissLabel: ""
    property string menuLabel: "Popup menu"
    // The route's animation: 0 closed, 1 open.
    property real progress: 0
    property bool opening: true
    property bool popped: false
    property bool scrolled: false
    readonly property alias list: list
    readonly property alias menu: menu
    readonly property var layout: {
        core ? core.buttonRect : null
        return core ? core.menuLayout(width, height, direction, rightToLeft, field.height)
                    : { x: 0, y: 0, width: 0, maxHeight: 0, scroll: 0 }
    }
    readonly property var easeInOut: [0.42, 0, 0.58, 1, 1, 1]
    // The entry can go (closed and faded out, or closed from the control's side).
    signal finished()

    focus: true
    Keys.onEscapePressed: dismiss()

    function pick(row) {
        if (popped)
            return
        popped = true
        core.finish(row)
        close()
    }
    function dismiss() { pick(-1) }
    function close() {
        opening = false
        openAnimation.stop()
        closeAnimation.duration = 300 * progress
        closeAnimation.start()
    }
    function focusRow(index) {
        if (index < 0 || index >= list.count)
            return
        list.positionViewAtIndex(index, ListView.Contain)
        const item = list.itemAtIndex(index)
        if (item)
            item.forceActiveFocus()
    }
    // A row that takes focus is brought to the middle of the list, as far as its ends allow.
    function scrollToRow(row) {
        const most = Math.max(0, list.contentHeight + list.topMargin + list.bottomMargin - list.height)
        const target = Math.min(Math.max(core.scrollOffsetFor(row, height, field.height), 0), most) - list.topMargin
        scrollAnimation.stop()
        scrollAnimation.to = target
        scrollAnimation.start()
    }

    function startScrolled() {
        if (scrolled || list.count === 0)
            return
        scrolled = true
        list.forceLayout()
        // A row that took focus meanwhile was measured against the unsettled list.
        scrollAnimation.stop()
        const most = Math.max(0, list.contentHeight + list.topMargin + list.bottomMargin - list.height)
        list.contentY = Math.min(layout.scroll, most) - list.topMargin
        // A selected row made only now, far down the list, takes the focus as one made at once
        // does, unless something of the menu took it meanwhile.
        list.forceLayout()
        const selected = core.selectedIndex >= 0 ? list.itemAtIndex(core.selectedIndex) : null
        if (selected && !popped && route.Window.activeFocusItem === route)
            selected.forceActiveFocus()
    }

    NumberAnimation {
        id: openAnimation
        target: route
        property: "progress"
        from: 0
        to: 1
        duration: 300
    }
    NumberAnimation {
        id: closeAnimation
        target: route
        property: "progress"
        to: 0
        onFinished: route.finished()
    }
    NumberAnimation {
        id: scrollAnimation
        target: list
        property: "contentY"
        duration: 100
        easing.type: Easing.BezierSpline
        easing.bezierCurve: route.easeInOut
    }

    Connections {
        target: route.core
        // Closed from the control's side (removed, turned): gone at once, with nothing.
        function onOpenChanged() {
            if (!route.core.isOpen && !route.popped) {
                route.popped = true
                route.finished()
            }
        }
    }

    MouseArea {
        objectName: "barrier"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onClicked: route.dismiss()
        Accessible.role: Accessible.Button
        Accessible.name: route.dismissLabel
        Accessible.onPressAction: route.dismiss()
    }

    Item {
        id: menu
        objectName: "menu"
        x: route.layout.x
        y: route.layout.y
        width: route.layout.width
        height: Math.min(route.layout.maxHeight, column.implicitHeight)
        opacity: route.opening ? Math.min(1, route.progress / 0.25)
                               : Math.max(0, (route.progress - 0.75) / 0.25)
        Accessible.role: Accessible.PopupMenu
        Accessible.name: route.menuLabel

        DropdownMenuBackground {
            objectName: "background"
            x: -bleed
            y: -bleed
            width: implicitWidth
            height: implicitHeight
            menuWidth: menu.width
            menuHeight: menu.height
            color: route.menuColor
            borderColor: route.borderColor
            borderWidth: route.borderWidth
            radius: route.radius
            shadows: route.shadows
            resize: route.opening ? Math.min(1, Math.max(0, (route.progress - 0.25) / 0.25))
                                  : (route.progress > 0 ? 1 : 0)
        }
        // Presses on the menu stay in it.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Item {
            anchors.fill: parent
            clip: true
            Column {
                id: column
                width: parent.width
                Loader {
                    id: field
                    width: parent.width
                    sourceComponent: route.searchField
                    onLoaded: if (item.controller !== undefined) item.controller = route.core.searchController
                }
                ListView {
                    id: list
                    objectName: "rows"
                    width: parent.width
                    // Rows are exactly 36 high.
                    height: Math.max(0, Math.min(count * 36 + topMargin + bottomMargin,
                                                 route.layout.maxHeight - field.height))
                    topMargin: 4
                    bottomMargin: 4
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: route.core ? route.core.matches : null
                    reuseItems: true
                    ScrollBar.vertical: ScrollBar {
                        width: 4
                        policy: list.contentHeight > list.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
                    }
                    // The list starts scrolled to the selected row, once. Its rows arrive
                    // while it is still being laid out (and then 8 high), and a list resized
                    // afterwards pulls a scroll set earlier back within its old extent: the
                    // scroll waits until the list has settled.
                    onCountChanged: if (!route.scrolled && count > 0) Qt.callLater(route.startScrolled)
                    delegate: TazelWell {
                        id: row
                        required property int index
                        required property int rowIndex
                        required property string label
                        required property bool selected
                        width: ListView.view ? ListView.view.width : 0
                        height: 36
                        opacity: route.core ? route.core.rowOpacity(route.progress, rowIndex) : 1
                        radius: 0
                        // The selected row keeps its colour under hover, press and focus, which
                        // tint it; the others show the theme's state colours alone.
                        color: selected && route.selectedItemColor !== undefined
                               ? route.selectedItemColor : undefined
                        action: function() { route.pick(row.rowIndex) }
                        Accessible.role: Accessible.MenuItem
                        Accessible.name: label
                        Keys.onUpPressed: route.focusRow(index - 1)
                        Keys.onDownPressed: route.focusRow(index + 1)
                        onActiveFocusChanged: if (activeFocus) route.scrollToRow(rowIndex)
                        Component.onCompleted: if (selected && !route.popped) forceActiveFocus()

                        Text {
                            x: 16
                            width: parent.width - 32
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.label
                            elide: Text.ElideRight
                            color: row.selected && route.selectedItemTextColor !== undefined
                                   ? route.selectedItemTextColor : route.textColor
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                        }
                    }
                }
            }
        }
    }

    Component.onCompleted: openAnimation.start()
}
