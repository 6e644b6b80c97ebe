import QtQuick
import Meridale

// The square icon button of every app-bar control: a 20-pixel icon in on-surface, a faint
// on-surface hover.
TazelIconButton {
    id: button
    size: 20
    foregroundColor: colors.onSurface
    // Delayed: the well's colour properties share one change signal with its theme mode.
    Binding on hoverColor {
        value: Qt.rgba(button.colors.onSurface.r, button.colors.onSurface.g, button.colors.onSurface.b, 0.1)
        delayed: true
    }
    shape: TazelWellSurface.Superellipse
    radius: 8
}
