/*
 * Moves a value to a target along a critically damped spring, whose position and speed have a
 * closed form in time. animateTo starts a simulation from the current value and velocity, and each
 * tick samples it until it is done. A done callback is taken out before it runs, so it runs at
 * most once, also when animateTo, jumpTo or stop cuts the run short.
 */
#include "tazel_effects/spring.h"

#include <cmath>
#include <numbers>

namespace meridale {

SpringDescription SpringDescription::withDuration(double seconds) {
  // For 0.5 s the stiffness is about 157.9 and the damping 25.1, which is critical at mass 1;
  // omega_ becomes 2 pi / 0.5, about 12.57.
  const double stiffness = 4 * std::numbers::pi * std::numbers::pi / (seconds * seconds);
  return {1.0, stiffness, 2 * std::sqrt(stiffness)};
}

// x and dx hold for critical damping, where damping = 2 * sqrt(stiffness * mass); the stiffness
// itself isn't read.
SpringSimulation::SpringSimulation(const SpringDescription& spring, double start, double end,
                                   double velocity, SpringTolerance tolerance)
    : omega_(spring.damping / (2 * spring.mass)),
      x0_(start - end),
      v0_(velocity),
      end_(end),
      tolerance_(tolerance) {}

double SpringSimulation::x(double t) const {
  return end_ + (x0_ + (v0_ + omega_ * x0_) * t) * std::exp(-omega_ * t);
}

double SpringSimulation::dx(double t) const {
  return (v0_ - omega_ * (v0_ + omega_ * x0_) * t) * std::exp(-omega_ * t);
}

bool SpringSimulation::isDone(double t) const {
  // Both must be small: a value crossing the end at speed isn't at rest.
  return std::abs(x(t) - end_) < tolerance_.distance && std::abs(dx(t)) < tolerance_.velocity;
}

SpringMotion::SpringMotion(FrameScheduler& scheduler, SpringDescription spring, double value,
                           std::function<void()> onValueChanged, SpringTolerance tolerance)
    : ticker_(scheduler, [this](Duration elapsed) { tick(elapsed); }),
      spring_(spring),
      tolerance_(tolerance),
      onValueChanged_(std::move(onValueChanged)),
      simulation_(spring, value, value, 0, tolerance),
      value_(value),
      target_(value) {}

std::function<void()> SpringMotion::takeDone() {
  auto done = std::move(onDone_);
  onDone_ = nullptr;
  return done;
}

void SpringMotion::animateTo(double target, std::function<void()> onDone) {
  auto replaced = takeDone();
  target_ = target;
  simulation_ = SpringSimulation(spring_, value_, target, velocity_, tolerance_);
  onDone_ = std::move(onDone);
  // The new simulation counts time from zero, so the ticker starts over.
  ticker_.stop();
  ticker_.start();
  if (replaced) replaced();
}

void SpringMotion::jumpTo(double value) {
  auto replaced = takeDone();
  ticker_.stop();
  value_ = target_ = value;
  velocity_ = 0;
  if (onValueChanged_) onValueChanged_();
  if (replaced) replaced();
}

void SpringMotion::stop() {
  auto replaced = takeDone();
  ticker_.stop();
  velocity_ = 0;
  if (replaced) replaced();
}

void SpringMotion::tick(Duration elapsed) {
  const double t = std::chrono::duration<double>(elapsed).count();
  if (simulation_.isDone(t)) {
    value_ = target_;
    velocity_ = 0;
    ticker_.stop();
  } else {
    value_ = simulation_.x(t);
    velocity_ = simulation_.dx(t);
  }
  if (onValueChanged_) onValueChanged_();
  // onValueChanged_ may have started another run, whose callback must wait.
  if (!ticker_.isActive()) {
    if (auto done = takeDone()) done();
  }
}

}  // namespace meridale
