#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace meridale {

class Box;

// The slider's preferences, each with its own default.
struct SunlightSliderSettings {
  double steps = 96;
  bool showSolarEvents = true;
  bool hapticFeedback = true;
  bool soundEffects = true;
  double soundVolume = 0.5;

  // From the box "settings"; the defaults without a box.
  static SunlightSliderSettings read(const Box* settings);
};

// Sunrise, noon and sunset of the card's place, as durations since local midnight.
struct SliderSolarEvents {
  std::chrono::milliseconds sunrise;
  std::chrono::milliseconds noon;
  std::chrono::milliseconds sunset;
};

// Haptics and the tick sound; any of them may be empty.
struct SliderFeedback {
  std::function<void()> stepHaptic;   // a `slide` selection click
  std::function<void()> resetHaptic;  // a `click`
  std::function<void(double volume)> tick;
};

// The state of one sunlight slider in day fractions: stepping and snapping of drag positions,
// relative drags, the double-tap reset, key steps and how the owner's new value is taken. It
// knows nothing of zones or instants.
class SunlightSliderControl {
 public:
  struct Callbacks {
    // None makes the slider disabled.
    std::function<void(double)> onChanged;
    std::function<void(double)> onChangeStart;
    std::function<void(std::optional<double>)> onChangeEnd;
  };

  explicit SunlightSliderControl(SliderFeedback feedback);

  void setFeedback(SliderFeedback feedback) { feedback_ = std::move(feedback); }
  // Parameters from the owner.
  void setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }
  void setShownFraction(double value) { shownFraction_ = value; }
  double shownFraction() const { return shownFraction_; }
  // The owner's pinned value: taken unless a drag runs or it names the dragged time of day one
  // or more days away.
  void setValue(std::optional<double> value);
  void setSettings(SunlightSliderSettings settings) { settings_ = settings; }
  const SunlightSliderSettings& settings() const { return settings_; }
  // The parameter: none follows the setting.
  void setShowSolarEvents(std::optional<bool> value) { showSolarEvents_ = value; }
  bool effectiveShowSolarEvents() const {
    return showSolarEvents_.value_or(settings_.showSolarEvents);
  }
  // The location's events; none without a location or without events.
  void setSolarEvents(std::optional<SliderSolarEvents> events) { events_ = events; }
  // Called whenever onChanged is; the view takes keyboard focus there.
  void setFocusRequest(std::function<void()> request) { focusRequest_ = std::move(request); }

  bool enabled() const { return static_cast<bool>(callbacks_.onChanged); }
  bool dragging() const { return dragging_; }
  std::optional<double> value() const { return value_; }
  std::optional<double> lastFeedbackValue() const { return lastFeedback_; }

  // Rounds to the steps, snaps to a solar event within 0.01 of a day, and gives feedback once
  // the value moved onto another step.
  double discretize(double x);

  // Horizontal drag in local pixels over `width`.
  void startInteraction(double position);
  void updateInteraction(double position, double width);
  void endInteraction();
  // Double tap: back to no pinned value.
  void reset();
  // Arrow keys: one step without rounding or snapping, only with a pinned value.
  void increase();
  void decrease();

 private:
  void handleChanged(double value);
  void handleDragStart(double value);
  void handleDragEnd(std::optional<double> value);

  SliderFeedback feedback_;
  Callbacks callbacks_;
  std::function<void()> focusRequest_;
  SunlightSliderSettings settings_;
  std::optional<bool> showSolarEvents_;
  std::optional<SliderSolarEvents> events_;
  double shownFraction_ = 0;
  bool initialised_ = false;
  std::optional<double> param_;
  bool dragging_ = false;
  double dragStartPosition_ = 0;
  double dragStartValue_ = 0;
  std::optional<double> value_;
  std::optional<double> lastFeedback_;
};

}  // namespace meridale
