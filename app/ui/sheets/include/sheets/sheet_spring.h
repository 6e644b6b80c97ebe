#pragma once

namespace meridale {

// The motion of a bottom sheet: a critically damped spring (no bounce) whose perceived duration
// is 500 ms, from a start value and velocity towards a target. Units are the caller's (the sheet
// uses pixels); time is in seconds from the start.
class SheetSpring {
 public:
  static constexpr double kDurationSeconds = 0.5;
  // Settled once both distance and velocity are within this of rest.
  static constexpr double kTolerance = 0.001;

  SheetSpring(double from, double to, double velocity);

  double position(double t) const;
  double velocity(double t) const;
  bool isDone(double t) const;
  double target() const { return to_; }

 private:
  double to_;
  double c1_;  // offset from the target at t = 0
  double c2_;  // v0 + omega * c1
};

}  // namespace meridale
