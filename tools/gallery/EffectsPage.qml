import QtQuick
import Gallery

// The effect kinds, each at the start, half-way and at the end of its driver's run.
Rectangle {
    id: page
    required property bool dark
    readonly property color ink: dark ? "#f2f2f7" : "#1c1c1e"
    readonly property color card: dark ? "#2c2c2e" : "#ffffff"
    readonly property color accent: dark ? "#0a84ff" : "#007aff"

    color: dark ? "#000000" : "#f2f2f7"
    width: grid.width + 32
    height: grid.height + 32

    component Card: Rectangle {
        property string label
        property color fill: page.card
        width: 140
        height: 60
        radius: 12
        color: fill
        border.color: Qt.rgba(page.ink.r, page.ink.g, page.ink.b, 0.15)
        Text {
            anchors.centerIn: parent
            text: parent.label
            color: page.ink
            font.pixelSize: 18
        }
    }

    Grid {
        id: grid
        x: 16
        y: 16
        columns: 4
        spacing: 12
        verticalItemAlignment: Grid.AlignVCenter

        Text { text: page.dark ? "dark" : "light"; color: page.ink; font.bold: true; width: 60 }
        Repeater {
            model: ["start", "half", "end"]
            Text { required property string modelData; text: modelData; color: page.ink; width: 140 }
        }

        Repeater {
            model: [
                { kind: "fade", label: "09:41" },
                { kind: "slide", label: "Lisbon" },
                { kind: "scale", label: "+5:30" },
                { kind: "rotate", label: "UTC" },
                { kind: "align", label: "Tokyo" },
                { kind: "roll", label: "search" }
            ]
            delegate: Repeater {
                id: kinds
                required property var modelData
                model: [-1, 0, 0.5, 1]
                delegate: Item {
                    id: cell
                    required property real modelData
                    width: modelData < 0 ? 60 : 140
                    height: 60
                    Text {
                        visible: cell.modelData < 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: kinds.modelData.kind
                        color: page.ink
                    }
                    Loader {
                        active: cell.modelData >= 0
                        sourceComponent: EffectSample {
                            kind: kinds.modelData.kind
                            value: cell.modelData
                            Card { label: kinds.modelData.label }
                            Card { label: "12:00"; fill: page.accent }
                        }
                    }
                }
            }
        }
    }
}
