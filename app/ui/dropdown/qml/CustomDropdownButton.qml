import QtQuick
import Meridale

// The kit's dropdown with a search field. Closed, a pressable face (the children); opened (a
// press, Enter or Space), a menu below it in the nearest overlay layer with the search field
// above the rows that match its text. Picking a row closes the menu: `menuToggled(false)`, then
// `changed(value)`; any other close reports `menuToggled(false)` alone.
//
// Values come from `items` (labels by `textOf`), or, from C++, through CustomDropdownButton<T>
// over `core` (with `managedByItems: false`; `changed` then carries the row).
FocusScope {
    id: control
    property var items: []
    // What a screen reader calls it (its label); the value shown where there is none.
    property string accessibleName: ""
    property var value: undefined
    property var textOf: function(item) { return item === undefined || item === null ? "" : String(item) }
    property bool managedByItems: true
    // (value, text) => bool; unset: the label contains the text, ignoring case.
    property var searchMatchFn: undefined
    property DropdownSearchController searchController: DropdownSearchController {}
    property Component searchField: Component { DropdownSearchField {} }
    // 0: as the text runs, 1: left edges aligned, 2: right edges aligned.
    property int direction: 0
    property var focusColor: undefined
    property real radius: 8
    property color menuColor: Theme.colors.surface
    property color menuBorderColor: "transparent"
    property real menuBorderWidth: 0
    property real menuRadius: 4
    property var selectedItemColor: undefined
    property var selectedItemTextColor: undefined
    property color textColor: Theme.colors.onSurface
    // The face's text colour: the theme's disabled colour while there is nothing to pick.
    readonly property color faceColor: dropdownCore.enabled ? textColor : well.disabledColor
    readonly property alias core: dropdownCore
    readonly property bool isOpen: dropdownCore.isOpen
    property Item route: null
    property Item hostLayer: null
    default property alias face: faceHolder.data
    signal changed(var value)
    signal menuToggled(bool open)

    implicitWidth: faceHolder.childrenRect.width
    implicitHeight: faceHolder.childrenRect.height
    activeFocusOnTab: false

    DropdownCore {
        id: dropdownCore
        searchController: control.searchController
        onMenuToggled: (open) => control.menuToggled(open)
        onPicked: (row) => control.changed(control.managedByItems ? control.items[row] : row)
        onAboutToOpen: if (control.managedByItems) control.syncRows()
    }

    function syncRows() {
        const list = items || []
        const labels = []
        let selected = -1
        for (let i = 0; i < list.length; ++i) {
            labels.push(textOf(list[i]))
            if (selected < 0 && list[i] === value)
                selected = i
        }
        dropdownCore.setLabels(labels, selected)
    }
    onItemsChanged: if (managedByItems) syncRows()
    onValueChanged: if (managedByItems) syncRows()
    onSearchMatchFnChanged: useMatch()
    function useMatch() {
        dropdownCore.matchFunction = typeof searchMatchFn === "function"
            ? function(row, text) { return control.searchMatchFn(control.items[row], text) }
            : undefined
    }

    function rectIn(layer) {
        const at = control.mapToItem(layer, 0, 0)
        return Qt.rect(at.x, at.y, control.width, control.height)
    }
    function open() {
        if (!dropdownCore.enabled || dropdownCore.isOpen)
            return
        const layer = Popovers.layerOf(control)
        if (!layer) {
            console.warn("CustomDropdownButton: no overlay layer above", control)
            return
        }
        hostLayer = layer
        well.forceActiveFocus()
        route = routeComponent.createObject(null)
        layer.insert(route)
        route.forceActiveFocus()
        dropdownCore.open(rectIn(layer))
        dropdownCore.updateAreaSize(Qt.size(layer.width, layer.height))
    }
    function removeRoute() {
        if (!route)
            return
        // Let go of the rows while the route is whole: views torn down later would read them
        // through a route that is already gone.
        route.core = null
        if (hostLayer)
            hostLayer.remove(route)
        route.destroy()
        route = null
        if (control.visible)
            well.forceActiveFocus()
    }

    Component {
        id: routeComponent
        DropdownMenuRoute {
            core: dropdownCore
            direction: control.direction
            rightToLeft: Qt.application.layoutDirection === Qt.RightToLeft
            searchField: control.searchField
            menuColor: control.menuColor
            borderColor: control.menuBorderColor
            borderWidth: control.menuBorderWidth
            radius: control.menuRadius
            selectedItemColor: control.selectedItemColor
            selectedItemTextColor: control.selectedItemTextColor
            textColor: control.textColor
            dismissLabel: Popovers.dismissLabel(control)
            onFinished: control.removeRoute()
        }
    }

    // The window's size changed: the menu follows a button that moved up or down, and closes
    // when the window turns between portrait and landscape.
    Connections {
        target: control.route ? control.hostLayer : null
        function onWidthChanged() { control.followLayout() }
        function onHeightChanged() { control.followLayout() }
    }
    function followLayout() {
        if (!hostLayer || !dropdownCore.isOpen)
            return
        dropdownCore.updateAreaSize(Qt.size(hostLayer.width, hostLayer.height))
        dropdownCore.updateButtonRect(rectIn(hostLayer))
    }

    TazelWell {
        id: well
        objectName: "dropdownWell"
        anchors.fill: parent
        radius: control.radius
        // Hover, press and focus in the theme's colours (the caller may give its own focus one).
        focusColor: control.focusColor
        action: dropdownCore.enabled ? function() { control.open() } : null
        Accessible.role: Accessible.ComboBox
        Accessible.name: control.accessibleName !== "" ? control.accessibleName : control.textOf(control.value)
    }
    Item {
        id: faceHolder
        anchors.fill: parent
    }

    Component.onCompleted: {
        if (managedByItems)
            syncRows()
        useMatch()
    }
    Component.onDestruction: {
        dropdownCore.detach()
        removeRoute()
    }
}
