#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "frames/frame_scheduler.h"
#include "frames/ticker.h"

namespace meridale {

enum class AnimationStatus { dismissed, forward, reverse, completed };

// A value from 0 to 1 that runs toward one end over frames of a scheduler. A run that ends at its
// target calls the callback it was started with; a run stopped before (by stop(), setValue(), a
// newer run or destruction) never calls it.
class AnimationController {
 public:
  using Duration = FrameScheduler::Duration;

  AnimationController(FrameScheduler& scheduler, Duration duration, double initialValue,
                      std::function<void()> onValueChanged);

  double value() const { return value_; }
  AnimationStatus status() const { return status_; }
  bool isAnimating() const { return ticker_.isActive(); }
  Duration duration() const { return duration_; }
  void setDuration(Duration duration) { duration_ = duration; }

  // Stops any run and jumps to `value` (clamped to 0 to 1).
  void setValue(double value);
  // Jumps to `from`, then runs to 1 over the full duration.
  void forward(double from, std::function<void()> onEnd);
  // Runs from the current value to 0, over the share of the duration that distance takes.
  void reverse(std::function<void()> onEnd);
  void stop();

 private:
  void runTo(double target, std::function<void()> onEnd);
  void tick(Duration elapsed);
  void setValueInternal(double value);

  Ticker ticker_;
  Duration duration_;
  double value_;
  AnimationStatus status_;
  std::function<void()> onValueChanged_;
  std::function<void()> onEnd_;
  double runFrom_ = 0;
  double runTarget_ = 0;
  Duration runDuration_{0};
  std::uint64_t run_ = 0;
};

}  // namespace meridale
