/*
 * Checks how an effect view chooses what to show from its start, its end and the query of the
 * driver above it, with no items or windows involved. A query is told to the state through
 * dependenciesChanged, a new end through replaced, and build gives the effect for one query. The
 * last test covers when a changed query must notify the views below it.
 */
#include "tazel_effects/effect_view_state.h"

#include <gtest/gtest.h>

namespace meridale {
namespace {

EffectQuery at(double value, bool resetValues = false) {
  return {.value = value, .resetValues = resetValues};
}

TEST(EffectViewStateTest, WithoutAQueryTheStartShowsEvenAfterANewEnd) {
  // Without a given start the end doubles as the start, so this shows 0.5 even with no driver.
  EffectViewState fade(OpacityEffect{.opacity = 0.5}, std::nullopt);
  EXPECT_EQ(fade.build(std::nullopt), Effect(OpacityEffect{.opacity = 0.5}));

  EffectViewState explicitStart(OpacityEffect{.opacity = 1}, OpacityEffect{.opacity = 0});
  EXPECT_EQ(explicitStart.build(std::nullopt), Effect(OpacityEffect{.opacity = 0}));
  explicitStart.replaced(OpacityEffect{.opacity = 0.3}, /*hasQueryAbove=*/false);
  EXPECT_EQ(explicitStart.build(std::nullopt), Effect(OpacityEffect{.opacity = 0}));
}

TEST(EffectViewStateTest, StartAndEndOfDifferentKindsShowTheChildPlain) {
  EffectViewState state(OpacityEffect{.opacity = 1}, ScaleEffect{.scale = 0});
  // Opacity and scale cannot be interpolated, so build returns no effect instead of throwing.
  EXPECT_EQ(state.build(at(0.5)), std::nullopt);
  // A new end of another kind than the old end changes nothing.
  EffectViewState kept(OpacityEffect{.opacity = 1}, OpacityEffect{.opacity = 0});
  kept.replaced(ScaleEffect{.scale = 2}, true);
  EXPECT_EQ(kept.end(), Effect(OpacityEffect{.opacity = 1}));
}

TEST(EffectViewStateTest, ResetValuesStartsFromTheNeutralValueUnlessAStartWasGiven) {
  EffectViewState implicitStart(TranslateEffect{.offset = {0, 40}}, std::nullopt);
  // With resetValues the missing start becomes the neutral offset 0, and half of 40 is 20. Without
  // it start and end are both 40. A given start wins over the flag: midway from 80 to 40 is 60.
  EXPECT_EQ(implicitStart.build(at(0.5, true)), Effect(TranslateEffect{.offset = {0, 20}}));
  EXPECT_EQ(implicitStart.build(at(0.5, false)), Effect(TranslateEffect{.offset = {0, 40}}));

  EffectViewState givenStart(TranslateEffect{.offset = {0, 40}},
                             TranslateEffect{.offset = {0, 80}});
  EXPECT_EQ(givenStart.build(at(0.5, true)), Effect(TranslateEffect{.offset = {0, 60}}));
}

TEST(EffectViewStateTest, ANewEndHalfWayStartsTheNextRunFromWhatWasOnScreen) {
  EffectViewState state(OpacityEffect{.opacity = 1}, OpacityEffect{.opacity = 0});
  // The state has to hear of progress 0.5 before the end is replaced, because that progress
  // determines the new start: 0 to 1 at 0.5 gives 0.5.
  state.dependenciesChanged(at(0.5));
  state.replaced(OpacityEffect{.opacity = 0.2}, true);
  EXPECT_EQ(state.start(), Effect(OpacityEffect{.opacity = 0.5}));
  EXPECT_EQ(state.build(at(0)), Effect(OpacityEffect{.opacity = 0.5}));
  EXPECT_EQ(state.build(at(1)), Effect(OpacityEffect{.opacity = 0.2}));
  // The same end again changes nothing.
  state.dependenciesChanged(at(1));
  // Progress is now 1, so treating the equal end as new would move the start to 0.2.
  state.replaced(OpacityEffect{.opacity = 0.2}, true);
  EXPECT_EQ(state.start(), Effect(OpacityEffect{.opacity = 0.5}));
}

TEST(EffectViewStateTest, QueryNotifiesOnRealChangesOnly) {
  const EffectQuery base{.value = 0.5, .duration = std::chrono::milliseconds(300)};
  EXPECT_FALSE(EffectQuery::updateShouldNotify(base, base));
  auto changed = base;
  // NaN does not equal itself, so a plain comparison would report a change each time; two NaN
  // values must count as the same.
  changed.value = std::nan("");
  EXPECT_TRUE(EffectQuery::updateShouldNotify(changed, base));
  EXPECT_FALSE(EffectQuery::updateShouldNotify(changed, changed));
  changed = base;
  changed.curve = Curve::easeOutBack();
  EXPECT_TRUE(EffectQuery::updateShouldNotify(changed, base));
  changed = base;
  changed.duration += std::chrono::microseconds(1);
  EXPECT_TRUE(EffectQuery::updateShouldNotify(changed, base));
}

}  // namespace
}  // namespace meridale
