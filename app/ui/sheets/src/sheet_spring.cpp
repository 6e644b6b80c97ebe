#include "sheets/sheet_spring.h"

#include <cmath>
#include <numbers>

namespace meridale {
namespace {

// Stiffness (2π / d)² and damping 4π / d for a unit mass: the critical damping of that stiffness,
// so the spring settles without overshoot.
constexpr double kOmega = 2 * std::numbers::pi / SheetSpring::kDurationSeconds;

}  // namespace

SheetSpring::SheetSpring(double from, double to, double velocity)
    : to_(to), c1_(from - to), c2_(velocity + kOmega * (from - to)) {}

double SheetSpring::position(double t) const {
  return to_ + (c1_ + c2_ * t) * std::exp(-kOmega * t);
}

double SheetSpring::velocity(double t) const {
  return (c2_ - kOmega * (c1_ + c2_ * t)) * std::exp(-kOmega * t);
}

bool SheetSpring::isDone(double t) const {
  return std::abs(position(t) - to_) < kTolerance && std::abs(velocity(t)) < kTolerance;
}

}  // namespace meridale
