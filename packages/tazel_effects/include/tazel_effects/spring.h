#pragma once

#include <functional>

#include "frames/frame_scheduler.h"
#include "frames/ticker.h"

namespace meridale {

// A spring with mass 1 that settles without overshoot in about `duration` seconds (bounce 0):
// stiffness 4π²/d² and damping 2·√stiffness = 4π/d, so it is critically damped.
struct SpringDescription {
  double mass = 1;
  double stiffness = 0;
  double damping = 0;

  static SpringDescription withDuration(double seconds);
  bool operator==(const SpringDescription&) const = default;
};

// When a motion counts as arrived: within `distance` of its target and slower than `velocity`.
struct SpringTolerance {
  double distance = 0.001;
  double time = 0.001;
  double velocity = 0.001;
  bool operator==(const SpringTolerance&) const = default;
};

// One run of a critically damped spring from `start` (moving at `velocity`) to `end`, in closed
// form: the offset from the end is (x0 + (v0 + ω·x0)·t)·e^(−ω·t) with ω = damping / 2.
class SpringSimulation {
 public:
  SpringSimulation(const SpringDescription& spring, double start, double end, double velocity,
                   SpringTolerance tolerance = {});

  double x(double seconds) const;
  double dx(double seconds) const;
  bool isDone(double seconds) const;
  double end() const { return end_; }

 private:
  double omega_;
  double x0_;
  double v0_;
  double end_;
  SpringTolerance tolerance_;
};

// A value that moves toward its target along the spring, one step per frame of a scheduler.
// A new target takes over from where the value is, at the speed it has, and ends the earlier
// run's wait: every run's `onDone` is called exactly once, when it settles or when it is
// replaced (by animateTo, jumpTo, stop or destruction; destruction calls none).
class SpringMotion {
 public:
  using Duration = FrameScheduler::Duration;

  SpringMotion(FrameScheduler& scheduler, SpringDescription spring, double value,
               std::function<void()> onValueChanged, SpringTolerance tolerance = {});

  double value() const { return value_; }
  double velocity() const { return velocity_; }
  double target() const { return target_; }
  bool isAnimating() const { return ticker_.isActive(); }
  const SpringDescription& spring() const { return spring_; }
  // Applies to the next run.
  void setSpring(SpringDescription spring) { spring_ = spring; }

  void animateTo(double target, std::function<void()> onDone = {});
  void jumpTo(double value);
  void stop();

 private:
  void tick(Duration elapsed);
  std::function<void()> takeDone();

  Ticker ticker_;
  SpringDescription spring_;
  SpringTolerance tolerance_;
  std::function<void()> onValueChanged_;
  std::function<void()> onDone_;
  SpringSimulation simulation_;
  double value_;
  double velocity_ = 0;
  double target_;
};

}  // namespace meridale
