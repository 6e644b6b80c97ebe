#pragma once

#include <chrono>
#include <cmath>

#include "tazel_effects/curve.h"

namespace meridale {

// What a driver publishes to the effect views below it on every frame.
struct EffectQuery {
  double value = 0;  // after the driver's curve: 0 start, 1 end; may overshoot
  bool resetValues = false;
  std::chrono::microseconds duration{0};
  Curve curve;

  // Whether the views that follow `older` must hear of `newer`.
  static bool updateShouldNotify(const EffectQuery& newer, const EffectQuery& older) {
    const bool valueChanged = std::isnan(newer.value) || std::isnan(older.value)
                                  ? std::isnan(newer.value) != std::isnan(older.value)
                                  : newer.value != older.value;
    return valueChanged || newer.resetValues != older.resetValues ||
           newer.duration != older.duration || !(newer.curve == older.curve);
  }
};

}  // namespace meridale
