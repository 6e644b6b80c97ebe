import QtQuick
import Meridale

// A label with an optional leading icon on a well. Without an action it shows the theme's
// disabled colour and draws its label in the surface colour, whatever colours it was given.
TazelWell {
    id: button
    property string text
    // A name of the Material icon font; none when empty.
    property string icon: ""
    property var foregroundColor: undefined
    property var backgroundColor: undefined
    property real leftPadding: 12
    property real topPadding: 16
    property real rightPadding: 12
    property real bottomPadding: 16
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property color foreground: !active ? colors.surface
                                        : foregroundColor !== undefined ? foregroundColor
                                        : colors.primaryInk

    color: !active ? disabledColor : backgroundColor
    Accessible.name: tooltip !== "" ? tooltip : text
    shape: TazelWellSurface.Rectangle
    radius: 16
    readonly property real iconPart: icon !== "" ? 18 + 4 : 0
    // The theme's visual density: 4 pixels a step on each side, wider sides only.
    readonly property real densityX: Math.max(0, 4 * Theme.visualDensity)
    readonly property real densityY: 4 * Theme.visualDensity
    implicitWidth: iconPart + label.implicitWidth + leftPadding + rightPadding + 2 * densityX
    implicitHeight: Math.max(label.implicitHeight, icon !== "" ? 18 : 0)
                    + Math.max(0, topPadding + densityY) + Math.max(0, bottomPadding + densityY)

    Row {
        id: content
        anchors.centerIn: parent
        spacing: button.icon !== "" ? 4 : 0

        TazelIcon {
            visible: button.icon !== ""
            name: button.icon
            color: button.foreground
            size: 18
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: label
            text: button.text
            color: button.foreground
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            // Shrinks rather than overflows when the button is narrower than its label.
            width: Math.max(0, Math.min(implicitWidth, button.width - button.leftPadding
                                        - button.rightPadding - button.iconPart))
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
