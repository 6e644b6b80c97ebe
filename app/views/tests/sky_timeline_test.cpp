/*
 * Checks the sky model from the bottom up: hour arithmetic, star opacity, validation of solar
 * events, the eight phase stops, then the gradients and frames blended between them. Later tests
 * cover the shared timeline cache and the path from a LocationModel through its solar events to a
 * timeline, gradient and frame. Most expectations use the fallback day with sunrise 7, noon 12 and
 * sunset 18. The cache outlives a single call, so the test that counts its entries clears it
 * before and after.
 */
#include "views/sky_timeline.h"

#include <cmath>
#include <limits>
#include <utility>

#include <gtest/gtest.h>

#include <core/location/location_model.h>
#include <records_testing/fake_clock.h>

namespace meridale {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(SkyTimelineTest, FreeFunctions) {
  struct Case {
    double in, out;
  };
  // Hours wrap into 0 up to but not including 24, so 24 becomes 0 and -24.5 becomes 23.5. NaN and
  // the infinities have no place on the clock and give 0.
  for (auto [in, out] :
       {Case{-1, 23}, {25, 1}, {0, 0}, {24, 0}, {-24.5, 23.5}, {kNaN, 0}, {kInf, 0}, {-kInf, 0}}) {
    EXPECT_DOUBLE_EQ(wrap24(in), out) << in;
  }
  struct Arc {
    double from, to, arc;
  };
  // The result is the shorter way round, negative when going back. At exactly 12 hours both ways
  // are equal, and the sign is positive in either direction.
  for (auto [from, to, arc] : {Arc{23, 1, 2}, {1, 23, -2}, {0, 12, 12}, {12, 0, 12}, {5, 5, 0}}) {
    EXPECT_DOUBLE_EQ(signedArc(from, to), arc) << from << "->" << to;
  }
  LocalDateTime local{2024, 3, 1, 13, 45, 59, 999};
  // 45 minutes are 0.75 of an hour; the 59 seconds and the fraction after them are dropped.
  EXPECT_DOUBLE_EQ(sampleHour(ZonedDateTime{{}, local, {}}), 13.75);
}

TEST(SkyTimelineTest, StarOpacityFollowsTheClockHourOnly) {
  struct Case {
    double hour, opacity;
  };
  for (auto [hour, opacity] : {Case{0, 0.6}, {6, 0.3}, {12, 0}, {18, 0.3}, {30, 0.3}}) {
    EXPECT_NEAR(SkyTimeline::starOpacityAt(hour), opacity, 1e-12) << hour;
  }
  SkyTimeline odd(SkySolarEvents{2, 12, 23});
  // -6 wraps to 18, where the opacity is 0.3 although this day's sunset is at 23.
  EXPECT_NEAR(odd.frameAt(-6).starOpacity, 0.3, 1e-12);
}

TEST(SkyTimelineTest, InvalidEventsGiveTheFallback) {
  const SkySolarEvents fallback{7, 12, 18};
  struct Case {
    std::optional<double> noon, sunrise, sunset;
  };
  // Rows are in the order noon, sunrise, sunset, unlike the braces of SkySolarEvents, which start
  // with sunrise. Sunrise equal to noon is already refused. In the fourth row -12.5 would wrap to
  // 11.5 and be in order, yet the fallback is still expected.
  for (auto [noon, sunrise, sunset] : {Case{7, 7, 18},
                                       {12, 7, 31.5},
                                       {12, -12.5, 10},
                                       {12, -12.5, 18},
                                       {std::nullopt, 7, 18},
                                       {12, 7, std::nullopt},
                                       {12, kNaN, 18},
                                       {12, 13, 18},
                                       {19, 7, 18}}) {
    EXPECT_EQ(SkySolarEvents::from(noon, sunrise, sunset), fallback);
  }
  EXPECT_EQ(SkySolarEvents::from(12.5, 6.25, 20), (SkySolarEvents{6.25, 12.5, 20}));
  using namespace std::chrono;
  // Seconds are dropped before dividing.
  auto events = SkySolarEvents::fromDurations(hours(12), hours(6) + minutes(59) + seconds(59),
                                              hours(18) + minutes(30));
  EXPECT_DOUBLE_EQ(events.sunrise, 6 + 59 / 60.0);
  EXPECT_DOUBLE_EQ(events.sunset, 18.5);
  EXPECT_EQ(SkySolarEvents::fromDurations(hours(12), std::nullopt, hours(18)), fallback);
}

TEST(SkyTimelineTest, StopsOfTheFallbackAndOfAShortNight) {
  SkyTimeline fallback(SkySolarEvents::fallback());
  // Twilight stops sit at fixed distances from the sun's events: 7 - 1.25 = 5.75 and 7 - 0.6 =
  // 6.4, mirrored after 18 as 18.6 and 19.25. Morning and afternoon lie half-way to noon: 9.5
  // between 7 and 12, 15 between 12 and 18.
  const std::array<double, 8> hours = {5.75, 6.4, 7, 9.5, 15, 18, 18.6, 19.25};
  using P = SkyPhase;
  const std::array<SkyPhase, 8> phases = {P::night,     P::dawn,   P::sunrise, P::morning,
                                          P::afternoon, P::sunset, P::dusk,    P::night};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_NEAR(fallback.hours()[i], hours[i], 1e-12) << i;
  EXPECT_EQ(fallback.phases(), phases);

  // A three-hour night: the last night stop wraps to 0.25 and sorts first.
  SkyTimeline shortNight(SkySolarEvents{2, 12, 23});
  // Sunset 23 + 1.25 = 24.25, which wraps to 0.25; sunrise 2 - 1.25 = 0.75 follows it. Phases must
  // move together with their hours when the stops are sorted.
  EXPECT_NEAR(shortNight.hours()[0], 0.25, 1e-12);
  EXPECT_EQ(shortNight.phases()[0], P::night);
  EXPECT_NEAR(shortNight.hours()[1], 0.75, 1e-12);
  EXPECT_EQ(shortNight.phases()[1], P::night);
  EXPECT_TRUE(std::is_sorted(shortNight.hours().begin(), shortNight.hours().end()));
}

TEST(SkyTimelineTest, GradientsAcrossTheDay) {
  SkyTimeline timeline(SkySolarEvents::fallback());
  const SkyGradient noon = timeline.gradientAt(12);
  // Noon lies between the morning stop at 9.5 and the afternoon stop at 15, so the share is (12 -
  // 9.5) / (15 - 9.5).
  EXPECT_EQ(noon, SkyGradient::lerp(skyPhaseGradient(SkyPhase::morning),
                                    skyPhaseGradient(SkyPhase::afternoon), 2.5 / 5.5));
  // Channels are fractions of 1; scaled to 255 they may differ by one step from the expected byte.
  auto near = [](const SkyColor& c, int r, int g, int b) {
    EXPECT_NEAR(c.r * 255, r, 1);
    EXPECT_NEAR(c.g * 255, g, 1);
    EXPECT_NEAR(c.b * 255, b, 1);
  };
  near(noon.top(), 17, 111, 214);
  near(noon.bottom(), 123, 198, 239);
  // Between two night stops: the night gradient itself, shared, not a copy.
  EXPECT_TRUE(timeline.gradientAt(2).sharesColorsWith(skyPhaseGradient(SkyPhase::night)));
  EXPECT_EQ(timeline.gradientAt(-3), timeline.gradientAt(21));
  // An hour exactly on a stop also gives the phase's own gradient without blending.
  EXPECT_TRUE(timeline.gradientAt(7).sharesColorsWith(skyPhaseGradient(SkyPhase::sunrise)));
  EXPECT_EQ(noon.toString(), "SkyGradient(0xff116fd6 -> 0xff7bc6ef)");
  EXPECT_EQ(skyPhaseGradient(SkyPhase::night).toString(), "SkyGradient(0xff0a1726 -> 0xff123d70)");
}

TEST(SkyTimelineTest, DarkSkiesAreTheOnesLightTextReadsOn) {
  using P = SkyPhase;
  const std::pair<P, bool> cases[] = {{P::night, true},    {P::dawn, true},
                                      {P::dusk, true},     {P::sunrise, false},
                                      {P::morning, false}, {P::afternoon, false}};
  for (const auto& [phase, dark] : cases) {
    EXPECT_EQ(skyIsDark(skyPhaseGradient(phase)), dark) << static_cast<int>(phase);
  }
  // Only the upper half counts: a bright horizon under a night sky stays dark.
  SkyGradient::Colors colors = skyPhaseGradient(P::night).colors();
  colors.back() = SkyColor::fromRgb(0xffffff);
  EXPECT_TRUE(skyIsDark(SkyGradient(colors)));
  // The white horizon is still in place; a light second colour, which is in the upper half, is
  // what turns the result.
  colors[1] = SkyColor::fromRgb(0xa0a0a0);
  EXPECT_FALSE(skyIsDark(SkyGradient(colors)));
  // Through a fallback day: dark at 2 and 22, light at 10 and 15.
  SkyTimeline day(SkySolarEvents::fallback());
  EXPECT_TRUE(skyIsDark(day.gradientAt(2)));
  EXPECT_TRUE(skyIsDark(day.gradientAt(22)));
  EXPECT_FALSE(skyIsDark(day.gradientAt(10)));
  EXPECT_FALSE(skyIsDark(day.gradientAt(15)));
}

TEST(SkyTimelineTest, FramesInterpolateAndMeasureDistance) {
  const SkyFrame night = SkyFrame::forPhase(SkyPhase::night);
  const SkyFrame afternoon = SkyFrame::forPhase(SkyPhase::afternoon);
  EXPECT_EQ(night.deltaTo(night), 0);
  EXPECT_GT(night.deltaTo(afternoon), 100);
  // A share below 0 is held at 0, so the start frame comes back unchanged.
  EXPECT_EQ(SkyFrame::lerp(night, afternoon, -1), night);
  EXPECT_EQ(SkyFrame::lerp(night, afternoon, 1), afternoon);
  const SkyFrame half = SkyFrame::lerp(night, afternoon, 0.5);
  EXPECT_DOUBLE_EQ(half.starOpacity, (0.6 + 0.15) / 2);
  // Distance grows evenly along a blend, so the two halves add up to the whole.
  EXPECT_NEAR(half.deltaTo(night) + half.deltaTo(afternoon), night.deltaTo(afternoon), 1e-9);
}

TEST(SkyTimelineTest, CacheEvictsTheOldestInsertionAndHitsDoNotReorder) {
  // Entries left by earlier tests would shift the positions and counts checked below.
  SkyTimeline::clearCache();
  // Each number gives a different sunset, from 17.00 to 17.64, and so its own cache key.
  auto events = [](int i) { return SkySolarEvents{6, 12, 17 + i / 100.0}; };
  auto first = SkyTimeline::of(events(0));
  auto second = SkyTimeline::of(events(1));
  for (int i = 2; i < 64; ++i) SkyTimeline::of(events(i));
  EXPECT_EQ(SkyTimeline::of(events(0)), first);  // still cached at 64
  EXPECT_EQ(SkyTimeline::of(events(1)), second);
  EXPECT_EQ(SkyTimeline::cacheEntryAt(0), events(0));  // hits kept the order
  // The 65th key pushes out the oldest, events(0), and the size stays at 64.
  SkyTimeline::of(events(64));
  EXPECT_EQ(SkyTimeline::cacheSize(), 64u);
  EXPECT_EQ(SkyTimeline::cacheEntryAt(0), events(1));
  // This hit does not save events(1): it remains the oldest and is the next to go.
  EXPECT_EQ(SkyTimeline::of(events(1)), second);
  EXPECT_EQ(SkyTimeline::cacheEntryAt(0), events(1));
  // The events are equal to those of the first timeline, so the inequality compares objects, not
  // contents.
  EXPECT_NE(SkyTimeline::of(events(0)), first);  // rebuilt, evicting the second
  EXPECT_EQ(SkyTimeline::cacheEntryAt(0), events(2));
  SkyTimeline::clearCache();
}

TEST(SkyTimelineTest, LocationSkyUsesTheModelsEvents) {
  // A fixed instant keeps the expected sunrise from moving with the day the test is run.
  static const FakeClock clock = FakeClock::atMillis(1'718'000'000'000);  // June 2024
  auto withCoords = LocationModel::fromJson(
      Json::parse(
          R"({"type":"timezone","timezone":"Europe/Madrid","latitude":40.4,"longitude":-3.7})"),
      clock);
  auto withoutCoords =
      LocationModel::fromJson(Json::parse(R"({"type":"timezone","timezone":"Asia/Tokyo"})"), clock);
  ASSERT_TRUE(withCoords->hasSolarEvents());
  const SkySolarEvents madrid = LocationSky::skySolarEvents(*withCoords);
  // Needed beside the range check below, because the fallback sunrise of 7 would also fall within
  // 6.8 ± 0.5.
  EXPECT_NE(madrid, SkySolarEvents::fallback());
  EXPECT_NEAR(madrid.sunrise, 6.8, 0.5);  // about 06:45 CEST in June
  EXPECT_EQ(LocationSky::skySolarEvents(*withoutCoords), SkySolarEvents::fallback());
  EXPECT_EQ(LocationSky::skyTimeline(*withoutCoords), SkyTimeline::fallback());

  // The local time of 02:00 gives hour 2, which is night on the fallback day.
  ZonedDateTime at{{}, {2024, 6, 10, 2, 0, 0, 0}, {}};
  EXPECT_EQ(LocationSky::skyGradientAt(*withoutCoords, at), skyPhaseGradient(SkyPhase::night));
  // The expected frame comes from a timeline built here directly, not from the cache.
  EXPECT_EQ(LocationSky::skyFrameAt(*withCoords, at), SkyTimeline(madrid).frameAt(2));
}

}  // namespace
}  // namespace meridale
