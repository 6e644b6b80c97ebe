import QtQuick
import Meridale

// One icon on a well. Without an action the icon is grey at half opacity. `hoverColor` stands
// for every interaction state at once.
TazelWell {
    id: button
    property string icon
    property real size: 20
    property var foregroundColor: undefined
    property var backgroundColor: undefined
    property real padding: 10
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property color foreground: !active ? Qt.rgba(0x9E / 255, 0x9E / 255, 0x9E / 255, 0.5)
                                        : foregroundColor !== undefined ? foregroundColor
                                        : colors.onSurface

    color: backgroundColor
    Accessible.name: tooltip !== "" ? tooltip : Localization.nameOfIcon(icon)
    overrideColor: hoverColor
    shape: TazelWellSurface.Rectangle
    radius: 16
    // The theme's visual density grows or shrinks the box by 4 pixels a step, never below the icon.
    implicitWidth: Math.max(size, size + 2 * padding + 4 * Theme.visualDensity)
    implicitHeight: Math.max(size, size + 2 * padding + 4 * Theme.visualDensity)

    TazelIcon {
        anchors.centerIn: parent
        name: button.icon
        size: button.size
        color: button.foreground
    }
}
