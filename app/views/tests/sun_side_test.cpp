// Far north and south the sun sets after midnight, or never sets, or never rises: the slider's
// curve and the sky's phases both keep it on the side of the horizon where it is.
#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include <core/location/location_model.h>
#include <records/clock.h>
#include <records_testing/fake_clock.h>

#include "views/sky_timeline.h"
#include "views/sunlight_slider_control.h"
#include "views/sunlight_slider_geometry.h"

namespace meridale {
namespace {

using std::chrono::milliseconds;

struct Place {
  const char* what;
  const char* zone;
  double latitude, longitude;
  std::int64_t nowMillis;  // UTC
};

// Midsummer and midwinter of 2026 (21 June and 21 December at 12:00 UTC).
constexpr std::int64_t kJune = 1'782'043'200'000;
constexpr std::int64_t kDecember = 1'797'854'400'000;

const Place kPlaces[] = {
    {"Reykjavik in June", "Atlantic/Reykjavik", 64.15, -21.94, kJune},
    {"Reykjavik in December", "Atlantic/Reykjavik", 64.15, -21.94, kDecember},
    {"Fairbanks in June", "America/Anchorage", 64.84, -147.72, kJune},
    {"Fairbanks in December", "America/Anchorage", 64.84, -147.72, kDecember},
    {"Tromsø in June", "Europe/Oslo", 69.65, 18.96, kJune},
    {"Tromsø in December", "Europe/Oslo", 69.65, 18.96, kDecember},
    {"McMurdo in June", "Antarctica/McMurdo", -77.85, 166.67, kJune},
    {"McMurdo in December", "Antarctica/McMurdo", -77.85, 166.67, kDecember},
};

LocationModelPtr modelOf(const Place& place, const Clock& clock) {
  Json json{{"type", "timezone"},
            {"timezone", place.zone},
            {"latitude", place.latitude},
            {"longitude", place.longitude}};
  return LocationModel::fromJson(json, clock);
}

// Whether the sun is up at `hour` of the day, and whether that hour lies at least an hour from
// a sunrise or sunset (today's, or yesterday's and tomorrow's) so that the answer is plain.
struct Side {
  bool up = false;
  bool plain = true;
};

Side sideAt(const SunDay& day, double hour) {
  if (day.polarDay()) return {true, true};
  if (day.polarNight()) return {false, true};
  const double rise = day.sunrise.count() / 3600.0;
  const double set = day.sunset.count() / 3600.0;
  Side side;
  for (double shift : {-24.0, 0.0, 24.0}) {
    if (hour > rise + shift && hour < set + shift) side.up = true;
    if (std::abs(hour - rise - shift) < 1 || std::abs(hour - set - shift) < 1) side.plain = false;
  }
  return side;
}

// The phases of the two stops around `hour`.
std::set<SkyPhase> phasesAround(const SkyTimeline& timeline, double hour) {
  const auto& hours = timeline.hours();
  const auto& phases = timeline.phases();
  const std::size_t n = hours.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (hours[i] <= hour && hour < hours[i + 1]) return {phases[i], phases[i + 1]};
  }
  return {phases[n - 1], phases[0]};
}

TEST(SunSideTest, SliderAndSkyKeepTheSunOnItsSideOfTheHorizon) {
  const std::set<SkyPhase> upPhases = {SkyPhase::sunrise, SkyPhase::morning, SkyPhase::afternoon,
                                       SkyPhase::sunset};
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.what);
    const FakeClock clock = FakeClock::atMillis(place.nowMillis);
    const LocationModelPtr model = modelOf(place, clock);
    ASSERT_TRUE(model->sunDay());
    const SunDay day = *model->sunDay();

    SunlightSliderRenderObject slider;
    slider.setFixedTimes({{0.5, std::nullopt, {}}});
    slider.setSunrise(milliseconds(day.sunrise));
    slider.setNoon(milliseconds(day.noon));
    slider.setSunset(milliseconds(day.sunset));
    slider.layout(480);
    ASSERT_TRUE(slider.hasSolarEvents());

    const auto timeline = LocationSky::skyTimeline(*model);
    EXPECT_NE(timeline->events(), SkySolarEvents::fallback());

    for (double hour = 0; hour < 24; hour += 0.25) {
      const Side side = sideAt(day, hour);
      if (!side.plain) continue;
      SCOPED_TRACE(hour);
      const double y = slider.getCurveFor(slider.width(), hour / 24).y();
      EXPECT_EQ(y < slider.middle(), side.up);
      const std::set<SkyPhase> around = phasesAround(*timeline, hour);
      for (SkyPhase phase : around) EXPECT_EQ(upPhases.contains(phase), side.up);
    }
  }
}

TEST(SunSideTest, ACurveLaidOutWithoutWidthStillHasItsSegments) {
  // A card whose slider gets its events before its width (as QML sets properties).
  using std::chrono::hours;
  for (const auto& [rise, noon, set] : {std::tuple(hours(3), hours(13), hours(24) + hours(1)),
                                        std::tuple(hours(1), hours(13), hours(25))}) {
    SunlightSliderRenderObject slider;
    slider.setFixedTimes({{0.5, std::nullopt, {}}});
    slider.layout(0);
    slider.setSunrise(milliseconds(rise));
    slider.setNoon(milliseconds(noon));
    slider.setSunset(milliseconds(set));
    EXPECT_FALSE(slider.segments().empty());
    slider.layout(300);
    EXPECT_FALSE(slider.segments().empty());
  }
}

TEST(SunSideTest, ASunsetAfterMidnightStaysTheSameDaysSunset) {
  const FakeClock clock = FakeClock::atMillis(kJune);
  const LocationModelPtr reykjavik = modelOf(kPlaces[0], clock);
  const SunDay day = *reykjavik->sunDay();
  ASSERT_GT(day.sunset, std::chrono::hours(24));
  // The sky at 23:00 is an evening sky, not the default day's night.
  const SkyFrame late = LocationSky::skyTimeline(*reykjavik)->frameAt(23);
  EXPECT_NE(late.gradient, skyPhaseGradient(SkyPhase::night));
  // Snapping near the end of the day lands on that sunset, past 1.
  SunlightSliderControl control({});
  control.setSolarEvents(SliderSolarEvents{day.sunrise, day.noon, day.sunset});
  EXPECT_EQ(control.discretize(1.0), dayFractionOf(day.sunset));
}

TEST(SunSideTest, APolarDaySnapsAndIsNamedOnlyAtNoon) {
  const FakeClock clock = FakeClock::atMillis(kJune);
  const SunDay day = *modelOf(kPlaces[4], clock)->sunDay();
  ASSERT_TRUE(day.polarDay());
  SunlightSliderControl control({});
  control.setSolarEvents(SliderSolarEvents{day.sunrise, day.noon, day.sunset});
  // The "sunrise" half a day before noon is no event to snap to; noon is.
  const double lowest = dayFractionOf(day.sunrise) + 1;
  EXPECT_NE(control.discretize(lowest - 1.0 / 288), dayFractionOf(day.sunrise) + 1);
  EXPECT_EQ(control.discretize(dayFractionOf(day.noon) + 1.0 / 288), dayFractionOf(day.noon));
}

TEST(SunSideTest, PolarSkiesAndTheirEvents) {
  EXPECT_TRUE(SkySolarEvents::from(12, 0, 24).polarDay());
  EXPECT_TRUE(SkySolarEvents::from(12, 12, 12).polarNight());
  EXPECT_EQ(SkySolarEvents::from(12.5, 0.5, 24.5), (SkySolarEvents{0.5, 12.5, 24.5}));
  // A sunset after midnight or a sunrise before it stays that day's.
  EXPECT_EQ(SkySolarEvents::from(13.5, 2.9, 24.1), (SkySolarEvents{2.9, 13.5, 24.1}));
  EXPECT_EQ(SkySolarEvents::from(12, -0.5, 20), (SkySolarEvents{-0.5, 12, 20}));
  // Under a sun that never sets the stars stay faint at midnight.
  EXPECT_LT(SkyTimeline(SkySolarEvents::from(12, 0, 24)).frameAt(0).starOpacity, 0.2);
  EXPECT_EQ(SkyTimeline(SkySolarEvents::from(12, 12, 12)).gradientAt(0),
            skyPhaseGradient(SkyPhase::night));
}

}  // namespace
}  // namespace meridale
