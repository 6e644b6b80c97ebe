/*
 * Computes where a hint's hand stands and how opaque it is during a repeating drag, and how far a
 * tap hint shrinks, as pure functions of an animation value.
 */
#include "views/slider_hints.h"

#include <tazel_effects/curve.h>

#include <algorithm>
#include <cmath>

namespace meridale {

std::optional<DragHandPlacement> sliderDragHandAt(double value, double width,
                                                  const SliderDragHintParams& params) {
  const double travel = width - 2 * params.edgeInset - params.handSize;
  // The hand must have room to move: width 300 with insets of 16 and a hand of 40 leaves 228,
  // while zero, negative or NaN shows none.
  if (!std::isfinite(travel) || !(travel > 0)) return std::nullopt;
  const double sweep = static_cast<double>(params.sweepDuration.count());
  const double elapsed = value * static_cast<double>(params.cycle().count());
  // The rest of the cycle after the sweep is a pause without a hand.
  if (elapsed > sweep || !(sweep > 0)) return std::nullopt;
  const double p = std::clamp(elapsed / sweep, 0.0, 1.0);
  const double f = static_cast<double>(params.fadeDuration.count()) / sweep;
  double opacity = 1;
  // With a sweep of 1000 ms and a fade of 200, f is 0.2 and p = 0.1 gives opacity 0.5. Without a
  // fade neither branch is taken, so nothing divides by zero.
  if (p < f) {
    opacity = p / f;
  } else if (p > 1 - f) {
    opacity = (1 - p) / f;
  }
  static const Curve easeInOutCubic = Curve::cubic(0.645, 0.045, 0.355, 1.0, "easeInOutCubic");
  return DragHandPlacement{params.edgeInset + easeInOutCubic.transform(p) * travel, opacity};
}

double clockTapHintScale(double value) {
  return 1.0 + (0.78 - 1.0) * Curve::easeInOut().transform(value);
}

}  // namespace meridale
