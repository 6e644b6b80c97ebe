import QtQuick
import Meridale

// The theme's colour roles and the entity flavours (icons, colour swatches and the readable
// colour on each), for one of the two themes.
Rectangle {
    id: page
    property bool dark: false
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    readonly property var roles: [
        "primary", "onPrimary", "primaryContainer", "onPrimaryContainer", "primaryFixed",
        "primaryFixedDim", "onPrimaryFixed", "onPrimaryFixedVariant", "secondary", "onSecondary",
        "secondaryContainer", "onSecondaryContainer", "secondaryFixed", "secondaryFixedDim",
        "onSecondaryFixed", "onSecondaryFixedVariant", "tertiary", "onTertiary",
        "tertiaryContainer", "onTertiaryContainer", "tertiaryFixed", "tertiaryFixedDim",
        "onTertiaryFixed", "onTertiaryFixedVariant", "error", "onError", "errorContainer",
        "onErrorContainer", "surface", "onSurface", "surfaceDim", "surfaceBright",
        "surfaceContainerLowest", "surfaceContainerLow", "surfaceContainer",
        "surfaceContainerHigh", "surfaceContainerHighest", "surfaceVariant", "onSurfaceVariant",
        "outline", "outlineVariant", "shadow", "scrim", "inverseSurface", "inverseOnSurface",
        "inversePrimary", "surfaceTint", "background", "onBackground"
    ]

    width: content.width + 32
    height: content.height + 32
    color: dark ? "#0A0A0A" : colors.surface

    Column {
        id: content
        x: 16
        y: 16
        spacing: 12

        Text {
            text: page.dark ? "Dark theme" : "Light theme"
            color: page.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }

        Grid {
            columns: 5
            spacing: 4
            Repeater {
                model: page.roles
                Rectangle {
                    width: 124
                    height: 34
                    radius: 6
                    color: page.colors[modelData]
                    border.color: page.colors.outlineVariant
                    Text {
                        anchors.centerIn: parent
                        text: modelData
                        color: Theme.contrastingColor(parent.color)
                        font.family: Theme.fontFamily
                        font.pixelSize: 10
                    }
                }
            }
        }

        Flow {
            width: 5 * 128
            spacing: 8
            Repeater {
                model: Theme.iconKeys.concat([""])
                Column {
                    width: 56
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: Theme.iconGlyph(modelData)
                        color: page.colors.onSurface
                        font.family: Theme.iconFontFamily
                        font.pixelSize: 28
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modelData === "" ? "(none)" : modelData
                        color: page.colors.onSurfaceVariant
                        font.family: Theme.fontFamily
                        font.pixelSize: 10
                    }
                }
            }
        }

        Row {
            spacing: 4
            Repeater {
                model: Theme.colorKeys
                Column {
                    id: swatch
                    property string key: modelData
                    Repeater {
                        model: [50, 100, 200, 300, 400, 500, 600, 700, 800, 900]
                        Rectangle {
                            width: 54
                            height: 16
                            color: Theme.entityColor(swatch.key, modelData)
                            Text {
                                anchors.centerIn: parent
                                text: modelData === 500 ? swatch.key : modelData
                                color: Theme.contrastingColor(parent.color)
                                font.family: Theme.fontFamily
                                font.pixelSize: 9
                            }
                        }
                    }
                }
            }
        }
    }
}
