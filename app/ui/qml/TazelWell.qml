import QtQuick
import QtQuick.Controls
import Meridale

// The kit's pressable surface (TazelWellSurface) with its tooltip and its accessible button.
TazelWellSurface {
    id: well
    property string tooltip: ""

    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    Accessible.description: tooltip
    Accessible.focusable: active
    Accessible.onPressAction: well.simulateTap()

    ToolTip.visible: tooltip !== "" && hovered
    ToolTip.text: tooltip
    ToolTip.delay: 500
}
