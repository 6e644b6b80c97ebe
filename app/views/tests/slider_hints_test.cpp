/*
 * Samples two slider hints at fixed points of their cycle and compares the results with worked
 * numbers. The drag hand takes a cycle value and a width and gives a placement or none; the clock
 * hand takes a value and gives a scale.
 */
#include "views/slider_hints.h"

#include <limits>

#include <gtest/gtest.h>

namespace meridale {
namespace {

TEST(SliderHintsTest, DragHandAlongTheCycle) {
  // The hand's room is the width less 144: 256 at width 400, so x runs from 48 to 304.
  const double travel = 400 - 144;
  // The fades mirror each other: 175 after the start and 175 before 3000 both want opacity 0.5.
  const double ms = 1.0 / 3600;  // of the cycle
  struct Case {
    const char* name;
    double value;
    double width;
    std::optional<DragHandPlacement> want;
  } cases[] = {
      {"start: at the inset, transparent", 0, 400, DragHandPlacement{48, 0}},
      {"fading in, barely moved", 175 * ms, 400, DragHandPlacement{49.8, 0.5}},
      // The cubic ease is not point-symmetric: a little past the middle at half time.
      {"half way", 1500 * ms, 400, DragHandPlacement{48 + 0.5169 * travel, 1}},
      {"fading out, nearly there", 2825 * ms, 400, DragHandPlacement{303.3, 0.5}},
      {"end of the pass", 3000 * ms, 400, DragHandPlacement{48 + travel, 0}},
      {"resting", 3100 * ms, 400, std::nullopt},
      {"resting at the end of the cycle", 1, 400, std::nullopt},
      {"no room: 144 wide", 1500 * ms, 144, std::nullopt},
      {"no room: narrower", 1500 * ms, 100, std::nullopt},
      {"unbounded width", 1500 * ms, std::numeric_limits<double>::infinity(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = sliderDragHandAt(c.value, c.width);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!got) continue;
    // 0.5169 and 303.3 are rounded figures, hence half a pixel of slack.
    EXPECT_NEAR(got->x, c.want->x, 0.5);
    EXPECT_NEAR(got->opacity, c.want->opacity, 1e-9);
  }
}

TEST(SliderHintsTest, ClockHandPulses) {
  EXPECT_DOUBLE_EQ(clockTapHintScale(0), 1);
  EXPECT_DOUBLE_EQ(clockTapHintScale(1), 0.78);
  EXPECT_NEAR(clockTapHintScale(0.5), 0.89, 1e-9);
  EXPECT_LT(clockTapHintScale(0.25), 1);
  EXPECT_GT(clockTapHintScale(0.25), 0.89);
}

}  // namespace
}  // namespace meridale
