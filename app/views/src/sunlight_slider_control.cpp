/*
 * Holds the value of a time slider and turns drags, keys and resets into callbacks for its owner.
 * The value is a fraction of a day, and an empty one means that the slider follows the shown time.
 * Input passes through discretize, which rounds to steps, snaps to the sun's events and gives
 * feedback. The owner's values come back through setValue, which ignores them while a drag is
 * under way.
 */
#include "views/sunlight_slider_control.h"

#include <box_store/box.h>
#include <settings/settings_keys.h>

#include <cmath>
#include <utility>

#include "views/sunlight_slider_geometry.h"

namespace meridale {

SunlightSliderSettings SunlightSliderSettings::read(const Box* settings) {
  SunlightSliderSettings out;
  // Without a settings store the struct's own defaults apply.
  if (settings == nullptr) return out;
  // A stored step count or volume beyond the settings page's choices counts as the page shows it.
  out.steps = settings::clampSliderSteps(
      settings->getDouble(settings::sliderSteps.name, settings::sliderSteps.defaultValue));
  out.showSolarEvents = settings::showSolarEvents.read(*settings);
  out.hapticFeedback = settings::sliderHapticFeedback.read(*settings);
  out.soundEffects = settings::sliderSoundEffects.read(*settings);
  out.soundVolume = settings::clampSoundVolume(settings::sliderSoundVolume.read(*settings));
  return out;
}

SunlightSliderControl::SunlightSliderControl(SliderFeedback feedback)
    : feedback_(std::move(feedback)) {}

void SunlightSliderControl::setValue(std::optional<double> value) {
  if (!initialised_) {
    initialised_ = true;
    param_ = value_ = value;
    return;
  }
  // The owner's last value is remembered even when it is not adopted, so a later call counts as a
  // change against what the owner last sent, not against the dragged value.
  const std::optional<double> old = std::exchange(param_, value);
  if (dragging_ || value == old) return;
  if (value_ && value && std::abs(*value_ - *value) >= 0.5) {
    const double difference = std::abs(*value_ - *value);
    // A whole number of days apart has a fraction near 0 or 1: ours 1.25 against 0.25 differs by
    // 1.0 and is kept.
    const double fraction = difference - std::floor(difference);
    // The owner normalised the dragged value to another day: keep ours.
    if (fraction < 0.01 || fraction > 0.99) return;
  }
  value_ = value;
}

double SunlightSliderControl::discretize(double x) {
  const double steps = settings_.steps;
  // With 48 steps, 0.51 is 24.48 steps and rounds to 24, which gives 0.5.
  double r = std::round(x * steps) / steps;
  if (effectiveShowSolarEvents() && events_) {
    const double sunrise = dayFractionOf(events_->sunrise);
    const double noon = dayFractionOf(events_->noon);
    const double sunset = dayFractionOf(events_->sunset);
    const double d2 = std::abs(r - noon);
    // A sun that never rises or never sets has only its noon to snap to.
    const bool risesAndSets = sliderSunDay(events_->sunrise, events_->noon, events_->sunset) ==
                              SliderSunDay::risesAndSets;
    // A distance of 1 can neither pass the 0.01 test nor beat a noon that does.
    const double d1 = risesAndSets ? std::abs(r - sunrise) : 1;
    const double d3 = risesAndSets ? std::abs(r - sunset) : 1;
    if (d1 < 0.01 || d2 < 0.01 || d3 < 0.01) {
      if (d1 < d2 && d1 < d3) {
        r = sunrise;
      } else if (d2 < d1 && d2 < d3) {
        r = noon;
      } else {
        r = sunset;
      }
    }
  }
  // The first value of an interaction only sets the mark to measure from, without a sound or
  // haptic.
  if (!lastFeedback_) {
    lastFeedback_ = r;
    return r;
  }
  // The small allowance keeps rounding error from swallowing a full step.
  if (std::abs(r - *lastFeedback_) >= 1 / steps - 0.0001) {
    if (settings_.hapticFeedback && feedback_.stepHaptic) feedback_.stepHaptic();
    if (settings_.soundEffects && feedback_.tick) feedback_.tick(settings_.soundVolume);
    lastFeedback_ = r;
  }
  return r;
}

void SunlightSliderControl::handleChanged(double value) {
  if (callbacks_.onChanged) callbacks_.onChanged(value);
  if (focusRequest_) focusRequest_();
}

void SunlightSliderControl::handleDragStart(double value) {
  dragging_ = true;
  value_ = value;
  if (callbacks_.onChangeStart) callbacks_.onChangeStart(value);
}

void SunlightSliderControl::handleDragEnd(std::optional<double> value) {
  dragging_ = false;
  value_ = value;
  // The next interaction starts with a fresh mark for feedback.
  lastFeedback_.reset();
  if (callbacks_.onChangeEnd) callbacks_.onChangeEnd(value);
}

void SunlightSliderControl::startInteraction(double position) {
  if (dragging_ || !enabled()) return;
  // Set before the callbacks, so a value the owner sends back from them does not replace the one
  // being dragged.
  dragging_ = true;
  const double v = discretize(value_.value_or(shownFraction_));
  value_ = v;
  dragStartPosition_ = position;
  dragStartValue_ = v;
  handleChanged(v);
  handleDragStart(v);
}

void SunlightSliderControl::updateInteraction(double position, double width) {
  if (!enabled() || !dragging_ || !(width > 0)) return;
  // Measured from where the drag began, so rounding does not add up: from 0.5, a move of 100 in a
  // width of 400 gives 0.75. The result may leave the range 0 to 1, which means another day.
  const double v = discretize(dragStartValue_ + (position - dragStartPosition_) / width);
  value_ = v;
  handleChanged(v);
}

void SunlightSliderControl::endInteraction() {
  if (!dragging_) return;
  handleDragEnd(value_);
}

void SunlightSliderControl::reset() {
  if (!enabled()) return;
  if (settings_.hapticFeedback && feedback_.resetHaptic) feedback_.resetHaptic();
  dragging_ = false;
  // Ends with no value, which returns the slider to the shown time, and does so whether or not a
  // drag was under way.
  handleDragEnd(std::nullopt);
}

// A key on a slider at "now" pins the shown time first, so the keyboard can do what a drag does.
void SunlightSliderControl::increase() {
  if (!enabled()) return;
  const double v = value_ ? *value_ : discretize(shownFraction_);
  // Runs the same start, change and end callbacks as a drag, in that order. The step is added to v
  // as it is, so a value snapped to sunrise moves by one step from there.
  handleDragStart(v);
  const double n = v + 1 / settings_.steps;
  handleChanged(n);
  handleDragEnd(n);
}

void SunlightSliderControl::decrease() {
  if (!enabled()) return;
  const double v = value_ ? *value_ : discretize(shownFraction_);
  handleDragStart(v);
  const double n = v - 1 / settings_.steps;
  handleChanged(n);
  handleDragEnd(n);
}

}  // namespace meridale
