import QtQuick
import QtQuick.Controls
import Meridale

// A read-only field that shows the chosen location and grows into the full-window location
// search on a click, on Enter or Space while it has the keyboard, or at once when asked; the
// search's choice comes back through `locationChosen`, the search closes and the keyboard comes
// back to the field.
Item {
    id: field
    // A location value, or undefined.
    property var location
    property string initialSearchText: ""
    property bool openSearchOnInit: false
    property var backgroundColor: undefined
    property bool dark: Theme.dark
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    readonly property alias text: fieldState.text
    readonly property bool searchOpen: overlay !== null
    property var overlay: null
    // Set by validate(): the message under the field.
    property string errorText: ""
    signal locationChosen(var location)

    implicitWidth: 320
    implicitHeight: closed.height + (errorText !== "" ? error.implicitHeight + 4 : 0)

    LocationSelectorFieldState {
        id: fieldState
        location: field.location
        initialSearchText: field.initialSearchText
    }

    // Checks the field like a form does: true when a location (or a text) is there.
    function validate() {
        errorText = fieldState.validationError
        return errorText === ""
    }

    function openSearch() {
        Qt.callLater(function() {
            if (!field || !field.enabled || field.overlay !== null || !field.visible) return
            const host = field.Window.contentItem
            if (!host) return
            field.overlay = transform.createObject(host, { start: field.mapToItem(host, 0, 0, closed.width, closed.height) })
        })
    }

    Rectangle {
        id: closed
        width: parent.width
        height: 56
        radius: 4
        color: field.backgroundColor !== undefined ? field.backgroundColor : field.colors.surfaceContainerLow
        opacity: field.enabled ? 1 : 0.5

        TazelIcon {
            id: pin
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            name: "location_on"
            size: 20
            color: field.colors.onSurfaceVariant
        }
        Text {
            anchors { left: pin.right; right: parent.right; leftMargin: 12; rightMargin: 12
                      verticalCenter: parent.verticalCenter }
            text: fieldState.text !== "" ? fieldState.text : fieldState.hint
            // Beside the pin in either direction, whatever script the place's name is in.
            horizontalAlignment: Text.AlignLeft
            color: fieldState.text !== "" ? field.colors.onSurface : field.colors.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 16
            elide: Text.ElideRight
        }
        MouseArea {
            anchors.fill: parent
            enabled: field.enabled
            cursorShape: Qt.PointingHandCursor
            onClicked: field.openSearch()
        }
    }
    Text {
        id: error
        anchors { top: closed.bottom; topMargin: 4; left: parent.left; leftMargin: 12 }
        visible: field.errorText !== ""
        text: field.errorText
        color: field.colors.error
        font.family: Theme.fontFamily
        font.pixelSize: 12
    }

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: fieldState.text !== "" ? fieldState.hint + ": " + fieldState.text : fieldState.hint
    Accessible.description: field.errorText
    Accessible.onPressAction: field.openSearch()
    Keys.onPressed: (event) => {
        if (event.isAutoRepeat) return
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            event.accepted = true
            field.openSearch()
        }
    }
    FocusRing { anchors.fill: closed; shown: field.activeFocus && !field.searchOpen; radius: closed.radius }
    Component.onCompleted: if (openSearchOnInit) openSearch()
    // The search lies over the whole window, outside the field: a page that goes while it is
    // open takes it along rather than leaving it over the next page.
    Component.onDestruction: if (overlay) overlay.destroy()

    Component {
        id: transform
        // The container transform: from the closed field's place to the whole window, fading
        // from the field to the search, 300 ms.
        Item {
            id: box
            property rect start
            property bool closing: false
            x: start.x
            y: start.y
            width: start.width
            height: start.height
            z: 1000
            clip: true
            // Over the window's content, outside the root view: it mirrors as the pages do.
            LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
            LayoutMirroring.childrenInherit: true

            Rectangle {
                anchors.fill: parent
                radius: box.closing ? 4 : 0
                color: field.colors.surfaceContainerLow
            }
            LocationSearchView {
                id: search
                objectName: "locationSearchView"
                anchors.fill: parent
                opacity: 0
                holdsKeyboard: !box.closing
                dark: field.dark
                location: field.location
                initialSearchText: field.initialSearchText
                onLocationSelected: (location) => {
                    field.locationChosen(location)
                    box.close()
                    if (field) field.forceActiveFocus(Qt.OtherFocusReason)
                }
            }

            function close() {
                if (closing) return
                closing = true
                shrink.start()
            }

            ParallelAnimation {
                id: grow
                running: true
                NumberAnimation { target: box; property: "x"; to: 0; duration: 300; easing.type: Easing.InOutCubic }
                NumberAnimation { target: box; property: "y"; to: 0; duration: 300; easing.type: Easing.InOutCubic }
                NumberAnimation { target: box; property: "width"; to: box.parent ? box.parent.width : 0; duration: 300; easing.type: Easing.InOutCubic }
                NumberAnimation { target: box; property: "height"; to: box.parent ? box.parent.height : 0; duration: 300; easing.type: Easing.InOutCubic }
                NumberAnimation { target: search; property: "opacity"; to: 1; duration: 300 }
                onFinished: {
                    box.width = Qt.binding(function() { return box.parent ? box.parent.width : 0 })
                    box.height = Qt.binding(function() { return box.parent ? box.parent.height : 0 })
                }
            }
            ParallelAnimation {
                id: shrink
                NumberAnimation { target: box; property: "x"; to: box.start.x; duration: 300; easing.type: Easing.InOutCubic }
                NumberAnimation { target: box; property: "y"; to: box.start.y; duration: 300; easing.type: Easing.InOutCubic }
                NumberAnimation { target: box; property: "width"; to: box.start.width; duration: 300; easing.type: Easing.InOutCubic }
                NumberAnimation { target: box; property: "height"; to: box.start.height; duration: 300; easing.type: Easing.InOutCubic }
                NumberAnimation { target: search; property: "opacity"; to: 0; duration: 300 }
                onFinished: {
                    field.overlay = null
                    box.destroy()
                }
            }
        }
    }
}
