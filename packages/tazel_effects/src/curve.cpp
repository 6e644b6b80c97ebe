/*
 * Turns a time fraction into eased progress, either unchanged or through a cubic Bézier from (0,
 * 0) to (1, 1). transform() looks for the parameter at which x equals the time and returns y
 * there. The named curves are function statics built on first use, so pointers from named() stay
 * valid until the program ends.
 */
#include "tazel_effects/curve.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace meridale {

namespace {

// One coordinate of the Bézier with end points 0 and 1 and inner control points a and b.
double bezier(double a, double b, double s) {
  const double u = 1 - s;
  return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}

// Derivative of bezier() by s, the divisor of the Newton step.
double bezierSlope(double a, double b, double s) {
  const double u = 1 - s;
  return 3 * u * u * a + 6 * u * s * (b - a) + 3 * s * s * (1 - b);
}

}  // namespace

Curve Curve::cubic(double x1, double y1, double x2, double y2, std::string name) {
  // Written as a negated test so that NaN is refused too. y has no such limit: 1.275 in
  // easeOutBack lets the result rise above 1 before it settles.
  if (!(x1 >= 0 && x1 <= 1 && x2 >= 0 && x2 <= 1)) {
    throw std::invalid_argument("Curve.cubic: x control points must lie within 0 to 1");
  }
  Curve curve;
  curve.linear_ = false;
  curve.x1_ = x1;
  curve.y1_ = y1;
  curve.x2_ = x2;
  curve.y2_ = y2;
  curve.name_ = std::move(name);
  return curve;
}

const Curve& Curve::linear() {
  static const Curve curve;
  return curve;
}
const Curve& Curve::ease() {
  static const Curve curve = cubic(0.25, 0.1, 0.25, 1.0, "ease");
  return curve;
}
const Curve& Curve::easeIn() {
  static const Curve curve = cubic(0.42, 0.0, 1.0, 1.0, "easeIn");
  return curve;
}
const Curve& Curve::easeOut() {
  static const Curve curve = cubic(0.0, 0.0, 0.58, 1.0, "easeOut");
  return curve;
}
const Curve& Curve::easeInOut() {
  static const Curve curve = cubic(0.42, 0.0, 0.58, 1.0, "easeInOut");
  return curve;
}
const Curve& Curve::easeOutBack() {
  static const Curve curve = cubic(0.175, 0.885, 0.32, 1.275, "easeOutBack");
  return curve;
}
const Curve& Curve::easeOutQuart() {
  static const Curve curve = cubic(0.165, 0.84, 0.44, 1.0, "easeOutQuart");
  return curve;
}
const Curve& Curve::easeInOutQuart() {
  static const Curve curve = cubic(0.77, 0.0, 0.175, 1.0, "easeInOutQuart");
  return curve;
}

const Curve* Curve::named(std::string_view name) {
  for (const Curve* curve : {&linear(), &ease(), &easeIn(), &easeOut(), &easeInOut(),
                             &easeOutBack(), &easeOutQuart(), &easeInOutQuart()}) {
    if (curve->name() == name) return curve;
  }
  return nullptr;
}

double Curve::transform(double t) const {
  if (std::isnan(t)) return t;
  t = std::clamp(t, 0.0, 1.0);
  if (linear_ || t == 0.0 || t == 1.0) return t;
  // Solve x(s) = t for the Bézier parameter s: x is monotonic on 0 to 1 because both inner x
  // control points lie within it. Newton steps converge fast; bisection catches flat slopes.
  double s = t;
  for (int i = 0; i < 8; ++i) {
    const double error = bezier(x1_, x2_, s) - t;
    if (std::abs(error) < 1e-12) return bezier(y1_, y2_, s);
    const double slope = bezierSlope(x1_, x2_, s);
    if (std::abs(slope) < 1e-9) break;
    // easeIn at t = 0.5 starts with x(0.5) = 0.6575 and slope 1.185, so s moves to about 0.367.
    s -= error / slope;
    if (s < 0 || s > 1) break;
  }
  // Starts over from the whole range, as the last Newton guess may lie outside it. Each pass
  // halves the range, so 47 of them bring it below 1e-14, well under the cap of 100.
  double low = 0, high = 1;
  s = t;
  for (int i = 0; i < 100 && high - low > 1e-14; ++i) {
    s = (low + high) / 2;
    if (bezier(x1_, x2_, s) < t) {
      low = s;
    } else {
      high = s;
    }
  }
  return bezier(y1_, y2_, (low + high) / 2);
}

}  // namespace meridale
