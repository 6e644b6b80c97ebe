import QtQuick
import Meridale

// The sunlight slider as screens use it: the item with its place for screen readers (a slider
// whose value is the time of day it stands at).
SunlightSliderItem {
    id: slider
    // A picture, not a control (the welcome page's moving sun): screen readers pass it over,
    // rather than hear its time change at every step.
    property bool decorative: false

    // What a screen reader reads: Qt takes a slider's value, range and step from the `value`,
    // `minimumValue` (or `from`), `maximumValue` and `stepSize` of the item with the role, and
    // the item's own `value` is the pinned day fraction or null; here it is the minute of the day
    // shown, as its name says it. A group's slider says its average and median instead, and
    // stands at the average.
    Item {
        objectName: "sliderAccess"
        anchors.fill: parent
        readonly property real value: slider.decorative ? 0 : slider.minuteShown
        readonly property real minimumValue: 0
        readonly property real maximumValue: 1439
        readonly property real stepSize: 1
        Accessible.ignored: slider.decorative
        Accessible.role: Accessible.Slider
        Accessible.name: slider.decorative ? "" : slider.markersText.length > 0 ? slider.markersText
                                                                                 : slider.valueText
        Accessible.focusable: slider.interactive
        Accessible.onIncreaseAction: slider.increase()
        Accessible.onDecreaseAction: slider.decrease()
    }
}
