/*
 * Converts plain numbers from QML into the hint functions' arguments and their results back into
 * QML values, keeping no state between calls.
 */
#include "slider_hints_object.h"

#include <cmath>

#include "views/slider_hints.h"

namespace meridale {

QVariantMap SliderHintsObject::dragHand(double value, double width, double sweepMs, double fadeMs,
                                        double pauseMs, double edgeInset, double handSize) const {
  using std::chrono::milliseconds;
  SliderDragHintParams params;
  // Rounded to the nearest whole millisecond, not cut off: 250.5 becomes 251.
  params.sweepDuration = milliseconds(std::llround(sweepMs));
  params.fadeDuration = milliseconds(std::llround(fadeMs));
  params.pauseDuration = milliseconds(std::llround(pauseMs));
  params.edgeInset = edgeInset;
  params.handSize = handSize;
  const auto placement = sliderDragHandAt(value, width, params);
  // Without a placement the map still has all three keys, so x and opacity read as numbers, not
  // undefined.
  if (!placement) return {{"visible", false}, {"x", 0.0}, {"opacity", 0.0}};
  return {{"visible", true}, {"x", placement->x}, {"opacity", placement->opacity}};
}

double SliderHintsObject::clockScale(double value) const {
  return clockTapHintScale(value);
}

}  // namespace meridale
