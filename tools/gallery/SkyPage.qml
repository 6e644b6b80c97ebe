import QtQuick
import Meridale

// The sky through the day with the default events, a short-night place, the seven fixed
// phases, greyscale, a short sky that shows the middle band of a taller gradient, live skies
// that follow the clock, and a half-transparent sky layer.
Rectangle {
    id: page
    width: content.width + 32
    height: content.height + 32
    color: "#202020"

    component Labelled: Column {
        property alias text: caption.text
        default property alias sky: holder.data
        spacing: 2
        Item { id: holder; width: 120; height: 64 }
        Text { id: caption; color: "#e0e0e0"; font.pixelSize: 11 }
    }

    Column {
        id: content
        x: 16
        y: 16
        spacing: 8
        Row {
            spacing: 8
            Repeater {
                model: [0, 5.9, 6.5, 7, 9, 12, 16.5, 18, 18.7, 21]
                Labelled {
                    text: modelData + " h"
                    Sky { anchors.fill: parent; hour: modelData }
                }
            }
        }
        Row {
            spacing: 8
            Repeater {
                model: [0.5, 1.5, 2, 12, 22.5, 23.5]
                Labelled {
                    text: "short night " + modelData + " h"
                    Sky { anchors.fill: parent; hour: modelData; sunrise: 2; noon: 12; sunset: 23 }
                }
            }
        }
        Row {
            spacing: 8
            Repeater {
                model: ["night", "dawn", "sunrise", "morning", "afternoon", "sunset", "dusk"]
                Labelled {
                    text: modelData
                    Sky { anchors.fill: parent; phase: index }
                }
            }
        }
        Row {
            spacing: 8
            Labelled { text: "greyscale 12 h"; Sky { anchors.fill: parent; hour: 12; grayscale: true } }
            Labelled { text: "greyscale 18 h"; Sky { anchors.fill: parent; hour: 18; grayscale: true } }
            Labelled { text: "min height 200"; Sky { anchors.fill: parent; hour: 18; enforceMinHeight: true } }
            Labelled { text: "no min height"; Sky { anchors.fill: parent; hour: 18 } }
            Labelled { text: "now in Tokyo"; Sky { anchors.fill: parent; timeZone: "Asia/Tokyo" } }
            Labelled { text: "now here"; Sky { anchors.fill: parent } }
            Labelled { text: "sky layer at 0.5"; Sky { anchors.fill: parent; hour: 12; skyOpacity: 0.5; opacityDuration: 0 } }
        }
    }
}
