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
    overrideColor: hoverColor
    shape: TazelWellSurface.Rectangle
    radius: 16
    implicitWidth: size + 2 * padding
    implicitHeight: size + 2 * padding

    TazelIcon {
        anchors.centerIn: parent
        name: button.icon
        size: button.size
        color: button.foreground
    }
}
