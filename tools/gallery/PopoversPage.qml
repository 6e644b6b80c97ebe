import QtQuick
import Meridale

// Anchored pop-overs over a page, for one of the two themes: a sort menu opened under its
// button, and one near the bottom that opened above its anchor.
Rectangle {
    id: page
    property bool dark: false
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    readonly property int mode: dark ? TazelWellSurface.Dark : TazelWellSurface.Light
    function noop() {}

    width: 360
    height: 460
    color: colors.surfaceContainerLow
    clip: true

    Text {
        x: 16
        y: 16
        text: "Pop-overs"
        color: page.colors.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 18
        font.weight: Font.DemiBold
    }

    Component {
        id: sortMenu
        Column {
            property var close
            width: 200
            Repeater {
                model: ["Custom order", "Name", "Time offset", "Date added"]
                Item {
                    required property string modelData
                    required property int index
                    width: 200
                    height: 40
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 16
                        text: parent.modelData
                        color: index === 1 ? page.colors.primary : page.colors.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                    }
                }
            }
        }
    }

    AnchoredOverlay {
        id: sort
        x: 240
        y: 56
        fillColor: page.colors.surface
        content: sortMenu
        anchor: Component {
            TazelTextButton {
                property var open
                themeMode: page.mode
                text: "Sort"
                icon: "sort"
                action: function() { open() }
            }
        }
    }

    AnchoredOverlay {
        id: low
        x: 40
        y: 400
        fillColor: page.colors.surface
        borderColor: Qt.rgba(page.colors.primary.r, page.colors.primary.g, page.colors.primary.b, 0.5)
        borderWidth: 1
        radius: 16
        insets: 16
        desiredOverlayWidth: 240
        content: Component {
            Text {
                padding: 16
                width: 240
                wrapMode: Text.Wrap
                text: "No room below: this pop-over opened above its anchor."
                color: page.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
        }
        anchor: Component {
            TazelIconButton {
                property var open
                themeMode: page.mode
                icon: "info"
                action: function() { open() }
            }
        }
    }

    OverlayLayer {
        anchors.fill: parent
    }

    Component.onCompleted: {
        sort.open()
        low.open()
    }
}
