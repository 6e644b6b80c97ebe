import QtQuick
import Meridale

// The sunlight slider on a card's sky: one sun through the day with a place's events (the label
// at sunrise), a pinned selector snapped to noon, a sun below the horizon, no events, a group with
// its members' suns stacked at one minute and the average and median markers, and the large
// decorative slider.
Rectangle {
    id: page
    property bool dark: true
    width: content.width + 32
    height: content.height + 32
    color: dark ? "#202020" : "#f0f0f0"

    readonly property real hour: 3600000

    component Card: Item {
        property alias text: caption.text
        property real skyHour: 12
        default property alias slider: holder.data
        width: 320
        height: 100
        Sky { anchors.fill: parent; hour: parent.skyHour; transition: Sky.None }
        Text { id: caption; x: 8; y: 6; color: "white"; font.pixelSize: 11 }
        Item { id: holder; x: 0; y: 24; width: parent.width; height: 52 }
    }

    Column {
        id: content
        x: 16
        y: 16
        spacing: 8
        Text { text: page.dark ? "dark" : "light"; color: page.dark ? "white" : "black" }
        Grid {
            columns: 2
            spacing: 8
            Card {
                text: "06:05, sunrise 06:00"
                skyHour: 6.1
                SunlightSlider {
                    width: parent.width; dark: page.dark; shownFraction: 6.083 / 24
                    sunrise: 6 * page.hour; noon: 12 * page.hour; sunset: 18 * page.hour
                }
            }
            Card {
                text: "pinned at noon"
                skyHour: 12
                SunlightSlider {
                    width: parent.width; dark: page.dark; shownFraction: 0.35; value: 0.5
                    sunrise: 6.5 * page.hour; noon: 12 * page.hour; sunset: 19 * page.hour
                }
            }
            Card {
                text: "22:00, below the horizon"
                skyHour: 22
                SunlightSlider {
                    width: parent.width; dark: page.dark; shownFraction: 22 / 24
                    sunrise: 7 * page.hour; noon: 13 * page.hour; sunset: 20 * page.hour
                }
            }
            Card {
                text: "no solar events, 15:00"
                skyHour: 15
                SunlightSlider { width: parent.width; dark: page.dark; shownFraction: 15 / 24 }
            }
            Card {
                text: "group: stacked suns, A and M"
                skyHour: 10
                SunlightSlider {
                    width: parent.width; dark: page.dark; interactive: false
                    topWavePadding: 0; bottomWavePadding: 0; forcedHeight: 56
                    fixedTimes: [0.3, 0.3, 0.45, 0.7]
                    average: 0.44; median: 0.375
                    sunWidgets: [
                        Rectangle { radius: 6; color: "#e57373"; border.color: "white" },
                        Rectangle { radius: 6; color: "#64b5f6"; border.color: "white" },
                        Rectangle { radius: 6; color: "#81c784"; border.color: "white" },
                        Rectangle { radius: 6; color: "#ffb74d"; border.color: "white" }
                    ]
                }
            }
            Card {
                text: "group without views, A/M"
                skyHour: 16
                SunlightSlider {
                    width: parent.width; dark: page.dark; interactive: false
                    topWavePadding: 0; bottomWavePadding: 0; forcedHeight: 56
                    fixedTimes: [0.55, 0.62, 0.8]
                    average: 0.65; median: 0.65
                }
            }
        }
        // The coach hints over a card: the drag hand sweeps (from transparent at the start of its
        // cycle), the clock hand pulses from full size.
        SliderDragHint {
            width: 320
            height: 100
            active: true
            ClockTapHint {
                anchors.fill: parent
                active: true
                Card {
                    text: "hints"
                    skyHour: 8
                    SunlightSlider { width: parent.width; dark: page.dark; shownFraction: 8 / 24 }
                }
            }
        }
        Item {
            width: 648
            height: 190
            clip: true
            Sky { anchors.fill: parent; hour: 9; transition: Sky.None }
            SunlightSlider {
                y: 10; width: parent.width; dark: page.dark; interactive: false
                forcedHeight: 170; sunSize: 16; lineThickness: 8
                showHorizonLine: false; extendOutsideEdges: true; shownFraction: 0.38
            }
        }
    }
}
