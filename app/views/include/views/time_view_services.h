#pragma once

#include <QPointer>

#include <box_store/box.h>
#include <views/sunlight_slider_control.h>
#include <views/time_controls.h>

namespace meridale {

// What the time views (cards, their clocks, the date-time picker, the sunlight slider, the
// passports and the time-controls providers) ask of the program.
struct TimeViewServices {
  // The box "settings": the 24-hour clock, the zero difference, the digits, the slider's steps,
  // snapping and tick volume. A view given a box of its own reads that one.
  QPointer<Box> settings;
  // Every slider step clicks and ticks; a double-tap reset clicks.
  SliderFeedback sliderFeedback;
  // The signed-in user's zone, which previews and details pages start at and follow.
  EffectiveTimeControls::UserLocation userLocation;

  const char* missing() const {
    if (!settings) return "settings";
    if (!sliderFeedback.stepHaptic) return "sliderFeedback.stepHaptic";
    if (!sliderFeedback.resetHaptic) return "sliderFeedback.resetHaptic";
    if (!sliderFeedback.tick) return "sliderFeedback.tick";
    if (!userLocation) return "userLocation";
    return nullptr;
  }
};

}  // namespace meridale
