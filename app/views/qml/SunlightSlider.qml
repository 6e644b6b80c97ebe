import QtQuick
import Meridale

// The sunlight slider as screens use it: the item with its place for screen readers (a slider
// whose value is the time of day it stands at).
SunlightSliderItem {
    id: slider
    Accessible.role: Accessible.Slider
    Accessible.name: slider.valueText
    Accessible.focusable: slider.interactive
    Accessible.onIncreaseAction: slider.increase()
    Accessible.onDecreaseAction: slider.decrease()
}
