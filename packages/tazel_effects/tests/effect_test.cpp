/*
 * Checks effects as plain values, without any window: interpolation, neutral values, equality and
 * hashing, and the offsets of a roll. The larger tests are tables whose rows carry a name, the
 * inputs and the expected result, and the name is printed when a row fails.
 */
#include "tazel_effects/effect.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "tazel_effects/roll_layers.h"

namespace meridale {
namespace {

struct LerpCase {
  const char* name;
  Effect from;
  Effect to;
  double value;
  Effect expected;
};

// Opacity and clip clamp the progress, not the result: from 0.2 to 1 at -0.5 gives 0.2, where
// clamping the result would give 0. The others run past the end, as translate does with 100 + (0 -
// 100) × 1.5 = -50. Align mixes both: its position goes from -1 to 0.5, while its height factor
// would be -0.5 and stops at 0.
TEST(EffectTest, LerpClampsOnlyOpacityAndClipAndKeepsAlignFactorsAboveZero) {
  const std::vector<LerpCase> cases = {
      {"opacity half", OpacityEffect{.opacity = 0}, OpacityEffect{.opacity = 1}, 0.5,
       OpacityEffect{.opacity = 0.5}},
      {"opacity overshoot", OpacityEffect{.opacity = 0}, OpacityEffect{.opacity = 1}, 1.3,
       OpacityEffect{.opacity = 1}},
      {"opacity undershoot", OpacityEffect{.opacity = 0.2}, OpacityEffect{.opacity = 1}, -0.5,
       OpacityEffect{.opacity = 0.2}},
      {"translate overshoots and takes the end's flag",
       TranslateEffect{.offset = {0, 100}, .fractional = false},
       TranslateEffect{.offset = {0, 0}, .fractional = true}, 1.5,
       TranslateEffect{.offset = {0, -50}, .fractional = true}},
      {"scale overshoot", ScaleEffect{.scale = 0}, ScaleEffect{.scale = 1}, 1.2,
       ScaleEffect{.scale = 1.2}},
      {"rotation", RotationEffect{.angle = 0}, RotationEffect{.angle = std::numbers::pi}, 0.5,
       RotationEffect{.angle = std::numbers::pi / 2}},
      {"align overshoots its alignment, factors stop at 0",
       AlignEffect{.alignment = Alignment::topLeft(), .heightFactor = 1},
       AlignEffect{.alignment = Alignment::center(), .heightFactor = 0}, 1.5,
       AlignEffect{.alignment = {0.5, 0.5}, .heightFactor = 0}},
      {"clip radii clamp", ClipEffect{.borderRadius = BorderRadius::all(0)},
       ClipEffect{.borderRadius = BorderRadius::all(8)}, 2.0,
       ClipEffect{.borderRadius = BorderRadius::all(8)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.from.lerp(c.to, c.value), c.expected) << c.name;
  }
}

TEST(EffectTest, IdleValuesLeaveTheChildUnchanged) {
  EXPECT_EQ(Effect(OpacityEffect{.opacity = 0.2}).idle(), Effect(OpacityEffect{.opacity = 1}));
  // The neutral offset is zero, but the fractional flag is kept from the effect it came from.
  EXPECT_EQ(Effect(TranslateEffect{.offset = {0, 1}, .fractional = true}).idle(),
            Effect(TranslateEffect{.offset = {0, 0}, .fractional = true}));
  EXPECT_EQ(Effect(ScaleEffect{.scale = 3}).idle(), Effect(ScaleEffect{.scale = 1}));
  EXPECT_EQ(Effect(AlignEffect{.alignment = Alignment::center(), .heightFactor = 0}).idle(),
            Effect(AlignEffect{.alignment = Alignment::topLeft(), .heightFactor = 1}));
  // The neutral alignment is the top corner where text starts, so it moves from left to right
  // under rtl; the height factor returns to 1 in both directions.
  EXPECT_EQ(Effect(AlignEffect{.heightFactor = 0}).idle(TextDirection::rtl),
            Effect(AlignEffect{.alignment = Alignment::topRight(), .heightFactor = 1}));
  EXPECT_EQ(Effect(ClipEffect{.borderRadius = BorderRadius::all(4)}).idle(), Effect(ClipEffect{}));
}

TEST(EffectTest, EqualityAndHashFollowKindAndProps) {
  const Effect a = OpacityEffect{.opacity = 0.5};
  EXPECT_EQ(a, Effect(OpacityEffect{.opacity = 0.5}));
  EXPECT_EQ(a.hash(), Effect(OpacityEffect{.opacity = 0.5}).hash());
  EXPECT_NE(a, Effect(OpacityEffect{.opacity = 0.6}));
  EXPECT_NE(Effect(ScaleEffect{.scale = 1}), Effect(RotationEffect{.angle = 1}));
  // Effects of different kinds have no values in between, so lerp throws instead of picking one of
  // them.
  EXPECT_THROW(a.lerp(ScaleEffect{}, 0.5), std::invalid_argument);
}

TEST(EffectTest, RollLerpAlwaysPicksTheNewerPair) {
  const Effect older = RollEffect{.incoming = RollDirection::up};
  const Effect newer = RollEffect{.incoming = RollDirection::down};
  // A roll swaps content and has nothing to interpolate, so even progress 0 yields the newer
  // effect.
  EXPECT_EQ(older.lerp(newer, 0.0), newer);
  EXPECT_EQ(older.lerp(newer, 1.0), newer);
}

// Offsets are counted in multiples of the child's size, and v is the driver's progress.
struct RollCase {
  const char* name;
  double v;
  bool hasPrevious;
  RollDirection in, out;
  Offset incoming, outgoing;
  double sizeFactor;
};

TEST(RollLayersTest, OffsetsFollowTheDirectionsAndTheTravelFactor) {
  using enum RollDirection;
  const std::vector<RollCase> cases = {
      {"at rest before any change", 0, false, up, up, {0, 0}, {0, 0}, 1},
      {"no driver after a change", 1, true, up, up, {0, 0}, {0, -2}, 0},
      {"start of a roll upwards", 0, true, up, up, {0, 2}, {0, 0}, 1},
      {"half-way, down and left", 0.5, true, down, left, {0, -1}, {-1, 0}, 0.5},
      {"right in, right out", 0.25, true, right, right, {-1.5, 0}, {0.5, 0}, 0.75},
      {"overshoot keeps the factors in range", 1.2, true, up, up, {0, -0.4}, {0, -2.4}, 0},
  };
  for (const auto& c : cases) {
    const auto layers = RollLayers::at(c.v, c.hasPrevious, c.in, c.out, 2.0);
    EXPECT_NEAR(layers.incoming.x, c.incoming.x, 1e-12) << c.name;
    EXPECT_NEAR(layers.incoming.y, c.incoming.y, 1e-12) << c.name;
    EXPECT_NEAR(layers.outgoing.x, c.outgoing.x, 1e-12) << c.name;
    EXPECT_NEAR(layers.outgoing.y, c.outgoing.y, 1e-12) << c.name;
    EXPECT_DOUBLE_EQ(layers.sizeFactor, c.sizeFactor) << c.name;
  }
}

}  // namespace
}  // namespace meridale
