import QtQuick
import Meridale

// The kit's circular progress indicator: an arc that turns once a second while shown (and
// stands still while the window is hidden or minimised).
TazelSpinnerArc {
    id: spinner
    implicitWidth: 16
    implicitHeight: 16
    strokeWidth: 2

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
        running: spinner.visible && WindowPresence.shown
    }
}
