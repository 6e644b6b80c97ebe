#pragma once

#include <chrono>
#include <optional>

namespace meridale {

// Where the slider hint's hand is at one point of its cycle.
struct DragHandPlacement {
  double x = 0;  // left edge, from the wrapped view's left edge
  double opacity = 1;
  friend bool operator==(const DragHandPlacement&, const DragHandPlacement&) = default;
};

// The drag hint: a hand sweeps along the wrapped view's bottom, fading in and out, then rests.
struct SliderDragHintParams {
  std::chrono::milliseconds sweepDuration{3000};
  std::chrono::milliseconds fadeDuration{350};
  std::chrono::milliseconds pauseDuration{600};
  double edgeInset = 48;
  double handSize = 48;

  std::chrono::milliseconds cycle() const { return sweepDuration + pauseDuration; }
};

// `value` runs 0 to 1 over one cycle. None while resting, and whenever the view leaves the hand
// no room to travel (width − 2 × inset − hand size not above 0, or not finite).
std::optional<DragHandPlacement> sliderDragHandAt(double value, double width,
                                                  const SliderDragHintParams& params = {});

// The clock hint's scale about the hand's top-left corner: 1 at 0 to 0.78 at 1, eased.
double clockTapHintScale(double value);

}  // namespace meridale
