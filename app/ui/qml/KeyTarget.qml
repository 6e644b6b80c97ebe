import QtQuick
import Meridale

// A focus stop for a control drawn by other items (a link in a line of text, a tile made of a
// mouse area): Tab reaches it, Enter or Space runs `action`, a screen reader reads `name` with
// `role`, and the focus ring shows around it. Fills its parent unless anchored otherwise.
Item {
    id: target
    property var action: null
    property string name: ""
    property string description: ""
    property int role: Accessible.Button
    property real radius: 8
    // A check box or switch: a screen reader reads its state too.
    property bool checkable: false
    property bool checked: false
    readonly property bool active: typeof action === "function" && enabled

    anchors.fill: parent
    activeFocusOnTab: active && visible
    Accessible.role: role
    Accessible.name: name
    Accessible.description: description
    Accessible.focusable: active
    Accessible.checkable: checkable
    Accessible.checked: checked
    Accessible.onToggleAction: if (target.active && target.checkable) target.action()
    Accessible.onPressAction: if (target.active) target.action()

    Keys.onPressed: (event) => {
        if (!target.active || event.isAutoRepeat) return
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
                || event.key === Qt.Key_Select) {
            event.accepted = true
            target.action()
        }
    }

    FocusRing { radius: target.radius; shown: target.activeFocus }
}
