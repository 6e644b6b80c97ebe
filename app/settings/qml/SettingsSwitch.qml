import QtQuick
import Meridale

// An iOS-style switch that only shows its value (the row around it takes the taps).
Rectangle {
    id: track
    property bool checked: false
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property bool mirrored: LayoutMirroring.enabled

    width: 50
    height: 30
    radius: 15
    color: checked ? colors.primary : Qt.rgba(colors.onSurface.r, colors.onSurface.g, colors.onSurface.b, 0.16)
    Behavior on color { ColorAnimation { duration: 200 } }

    Rectangle {
        width: 26
        height: 26
        radius: 13
        y: 2
        x: (track.checked !== track.mirrored) ? track.width - width - 2 : 2
        color: "white"
        border.color: Qt.rgba(0, 0, 0, 0.08)
        Behavior on x { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    }
}
