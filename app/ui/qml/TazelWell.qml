import QtQuick
import QtQuick.Controls
import Meridale

// The kit's pressable surface (TazelWellSurface) with its tooltip, its accessible button and
// the focus ring while keyboard focus is on it.
TazelWellSurface {
    id: well
    property string tooltip: ""
    // How far outside the well its focus ring starts; below -4 it lies inside, for a well that
    // touches the window's edge.
    property real focusRingGap: 2

    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    Accessible.description: tooltip
    Accessible.focusable: active
    Accessible.onPressAction: well.simulateTap()

    ToolTip.visible: tooltip !== "" && hovered
    ToolTip.text: tooltip
    ToolTip.delay: 500

    FocusRing {
        shown: well.showFocus
        gap: well.focusRingGap
        radius: well.shape === TazelWellSurface.Circle || well.shape === TazelWellSurface.Stadium
                ? Math.min(well.width, well.height) / 2 : well.radius
    }
}
