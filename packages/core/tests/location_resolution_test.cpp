/*
 * Checks how a location model turns its stored zone and coordinates into a UTC offset and the
 * sun's times for one local day. A model is built against a fake clock; the clock's instant, seen
 * in the model's zone, picks the date, and the date, coordinates and offset in hours feed the
 * solar computation. Results are compared with a direct call of that computation, or with bounds
 * in hours. Other tests cover zones that can't be resolved, days without sunrise or sunset, and a
 * day on which the clocks change. The local location in WorldMap is shared state, so the test that
 * sets it also resets it.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include <core/location/abbr_group_model.h>
#include <core/location/country_model.h>
#include <core/location/geo_name_model.h>
#include <core/location/timezone_model.h>
#include <core/location/timezone_offset_model.h>
#include <core/time/world_map.h>
#include <records_testing/fake_clock.h>

#include "test_time.h"

namespace meridale {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// The named offset carries its own 330 minutes (5 h 30 min), separate from the minutes passed to a
// TimezoneOffsetModel, so a test can make the two differ.
AbbrUTCOffsetPtr ist() {
  return std::make_shared<const AbbrUTCOffset>("IST", "India Standard Time", "UTC+05:30", 330);
}

// Only the zone varies between callers. The id of 42 matters too: it appears in the error text
// that the unknown-zone test expects.
GeoNameModel::Fields place(std::string zone) {
  GeoNameModel::Fields fields;
  fields.id = 42;
  fields.name = "Somewhere";
  fields.countryCode = "XX";
  fields.timezone = std::move(zone);
  return fields;
}

// Resolution at 2026-07-01 20:00 UTC: each model's solar events are those of the local date
// there, computed with the zone's offset in hours (the fraction kept).
TEST(LocationResolutionTest, ResolvesZoneOffsetAndTheLocalDaysEvents) {
  // 20:00 UTC is late enough to split the cases over two dates: at +05:30 it is 01:30 on 2 July,
  // while at -04:00 it is still 16:00 on 1 July.
  const FakeClock clock(utc(2026, 7, 1, 20));
  struct Case {
    const char* what;
    LocationModelPtr model;
    std::string zoneName;
    seconds offset;
    SPADateTime localDate;
    // The same offset as above, but in fractional hours for the solar computation: 5 h 45 min
    // becomes 5.75, and -(2 h 30 min) becomes -2.5.
    double timezone;
  };
  const Case cases[] = {
      {"Kolkata, next day already",
       std::make_shared<TimezoneModel>("Asia/Kolkata", 22.57, 88.36, clock),
       "Asia/Kolkata",
       hours{5} + minutes{30},
       {2026, 7, 2},
       5.5},
      {"Kathmandu",
       std::make_shared<GeoNameModel>(place("Asia/Kathmandu"), 27.72, 85.32, clock),
       "Asia/Kathmandu",
       hours{5} + minutes{45},
       {2026, 7, 2},
       5.75},
      {"St. John's in daylight time",
       std::make_shared<TimezoneModel>("America/St_Johns", 47.56, -52.71, clock),
       "America/St_Johns",
       -(hours{2} + minutes{30}),
       {2026, 7, 1},
       -2.5},
      {"fixed +05:30",
       std::make_shared<TimezoneOffsetModel>(ist(), 330, 22.57, 88.36, clock),
       "India Standard Time",
       hours{5} + minutes{30},
       {2026, 7, 2},
       5.5},
      {"group follows its zone",
       AbbrGroupModel({.label = "ET", .timezone = "America/New_York"}, 40.71, -74.0, clock)
           .copyWith(40.71, -74.0),
       "America/New_York",
       -hours{4},
       {2026, 7, 1},
       -4},
      {"Sydney",
       std::make_shared<GeoNameModel>(place("Australia/Sydney"), -33.87, 151.21, clock),
       "Australia/Sydney",
       hours{10},
       {2026, 7, 2},
       10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.model->location()->name(), c.zoneName);
    EXPECT_EQ(c.model->offset(), c.offset);
    // Fatal on failure, because the lines below dereference the optional coordinates and event
    // times.
    ASSERT_TRUE(c.model->hasSolarEvents());
    // The expected value is computed from the hand-written date and offset, so a model that used
    // the UTC date or dropped the half hour would give a different result.
    const SPAOutput expected = spaCalculateLocalDay(
        SPAParams(c.localDate, *c.model->latitude(), *c.model->longitude(), c.timezone));
    EXPECT_EQ(c.model->spa(), expected);
    EXPECT_EQ(c.model->sunrise(), LocationModel::solarHourToDuration(expected.sunrise));
    EXPECT_EQ(c.model->noon(), LocationModel::solarHourToDuration(expected.transit));
    EXPECT_EQ(c.model->sunset(), LocationModel::solarHourToDuration(expected.sunset));
    EXPECT_LT(*c.model->sunrise(), *c.model->noon());
  }
}

// A fixed offset has no database zone behind it, so the model makes a location that holds a single
// zone, named after the offset's long name and abbreviated with its short one.
TEST(LocationResolutionTest, FixedOffsetGetsItsOwnOneZoneLocation) {
  // The model's own minutes win over the minutes inside its named offset.
  const TimezoneOffsetModel model(ist(), 345);
  const auto location = model.location();
  EXPECT_FALSE(location->isFromDatabase());
  EXPECT_EQ(location->name(), "India Standard Time");
  EXPECT_FALSE(WorldMap::contains("India Standard Time"));
  // Dates from 1950 to 2200 give the same zone: 345 minutes, not daylight time. No transition
  // applies, however far the instant is from now.
  for (TimePoint t : {utc(1950, 1, 1), utc(2026, 7, 1), utc(2200, 12, 31)})
    EXPECT_EQ(location->zoneAt(t), (TimeZone{minutes{345}, false, "IST"}));
  EXPECT_EQ(model.location(), location);  // resolved once, then kept
  EXPECT_EQ(model.offset(), minutes{345});
}

// Two separate reasons lead to the same absent times: a missing latitude or longitude, or a sun
// that doesn't cross the horizon that day.
TEST(LocationResolutionTest, NoSolarEventsWithoutBothCoordinatesOrOnPolarDays) {
  const FakeClock june(utc(2026, 6, 21, 12));
  const LocationModelPtr models[] = {
      std::make_shared<TimezoneModel>("Europe/Oslo", 59.9, std::nullopt, june),
      std::make_shared<TimezoneModel>("Europe/Oslo", std::nullopt, 10.7, june),
      std::make_shared<TimezoneModel>("Arctic/Longyearbyen", 78.2, 15.6, june),   // midnight sun
      std::make_shared<TimezoneModel>("Antarctica/McMurdo", -77.8, 166.7, june),  // polar night
  };
  for (const auto& model : models) {
    EXPECT_FALSE(model->hasSolarEvents());
    EXPECT_EQ(model->sunrise(), std::nullopt);
    EXPECT_EQ(model->noon(), std::nullopt);
    EXPECT_EQ(model->sunset(), std::nullopt);
  }
  // On a polar day the computation still yields a result, with the no-event marker even for
  // transit. That is why noon is absent as well, and why callers should ask hasSolarEvents()
  // rather than test whether spa() has a value.
  EXPECT_EQ(models[2]->spa()->transit, kSpaNoEvent);

  // A country never has coordinates of its own, whatever its country's centre.
  const auto andorra = std::make_shared<const Country>(
      1, "Andorra", "AD", std::nullopt, 42.5, 1.5,
      std::make_shared<Country::StringList>(Country::StringList{"Europe/Andorra"}), nullptr);
  const CountryModel country("Europe/Andorra", andorra, june);
  EXPECT_FALSE(country.hasSolarEvents());
  EXPECT_EQ(country.spa(), std::nullopt);
}

TEST(LocationResolutionTest, UnknownStoredZoneNeverCrashesAndCanFallBack) {
  const FakeClock clock(utc(2026, 7, 1, 12));
  // Built with coordinates: the failure is written to the console and the model has no events.
  testing::internal::CaptureStderr();
  const GeoNameModel gone(place("Mars/Olympus_Mons"), 18.65, -133.8, clock);
  const std::string console = testing::internal::GetCapturedStderr();
  const std::string message = "Timezone not found for GeoNameModel: id: 42 | Mars/Olympus_Mons";
  EXPECT_NE(console.find(message), std::string::npos) << console;
  EXPECT_FALSE(gone.hasSolarEvents());
  // Reading twice shows that a failed resolution throws again with the same message; the first
  // failure doesn't leave a half-resolved location behind.
  for (int read = 0; read < 2; ++read) {
    try {
      gone.location();
      ADD_FAILURE();
    } catch (const TimeZoneNotFoundException& e) {
      EXPECT_EQ(e.what(), message);
      EXPECT_EQ(e.zoneName(), "Mars/Olympus_Mons");
    }
  }
  // The two non-throwing ways to read the location: tryLocation() gives null, and locationOr()
  // gives the fallback passed in.
  EXPECT_EQ(gone.tryLocation(), nullptr);
  const auto fallback = TimeZoneLocation::fixed("stored", minutes{60}, "X");
  EXPECT_EQ(gone.locationOr(fallback), fallback);

  // Other kinds fail with the database's own error and fall back to the local location.
  const TimezoneModel renamed("Nowhere/Gone", std::nullopt, std::nullopt, clock);
  EXPECT_THROW(renamed.offset(), TimeZoneNotFoundException);
  // With no argument, locationOr() uses WorldMap's local location, so it is pinned to Tokyo here
  // to make the result independent of the machine's own zone.
  WorldMap::setLocalLocation(WorldMap::getLocation("Asia/Tokyo"));
  EXPECT_EQ(renamed.locationOr()->name(), "Asia/Tokyo");
  // The setting is static and would outlive this test, so Tokyo is dropped again for the tests
  // that run after it in the same process.
  WorldMap::setLocalLocation(nullptr);
}

// The date is taken once, at construction. A long-lived model keeps that day's events past
// midnight; a copy is computed anew from the clock's current time.
TEST(LocationResolutionTest, EventsBelongToTheDayTheModelWasBuilt) {
  // 23:59 in New York on 2026-07-01.
  FakeClock clock(utc(2026, 7, 2, 3, 59));
  const TimezoneModel built("America/New_York", 40.71, -74.0, clock);
  const SPAOutput firstDay = *built.spa();
  // Two minutes take New York from 23:59 on 1 July to 00:01 on 2 July.
  clock.advance(minutes{2});
  const LocationModelPtr copy = built.copyWithCoords(40.71, -74.0);
  EXPECT_EQ(built.spa(), firstDay);
  EXPECT_NE(copy->spa(), firstDay);
  EXPECT_EQ(copy->spa(), spaCalculateLocalDay(SPAParams({2026, 7, 2}, 40.71, -74.0, -4)));
}

// Valid hours run from 0 up to but not including 24; anything else, including NaN and infinity,
// gives no duration. Fractions are cut, not rounded: 7.1 is stored slightly below 7.1, so its 6
// minutes come out as 5 min 59 s.
TEST(LocationResolutionTest, SolarHourToDuration) {
  const auto hms = [](int h, int m, int s) -> std::optional<seconds> {
    return hours{h} + minutes{m} + seconds{s};
  };
  const std::pair<std::optional<double>, std::optional<seconds>> cases[] = {
      {6.5, hms(6, 30, 0)},       {12.25, hms(12, 15, 0)},      {7.1, hms(7, 5, 59)},
      {23.9999, hms(23, 59, 59)}, {0.0, hms(0, 0, 0)},          {24.0, std::nullopt},
      {-0.5, std::nullopt},       {kSpaNoEvent, std::nullopt},  {NAN, std::nullopt},
      {INFINITY, std::nullopt},   {std::nullopt, std::nullopt},
  };
  for (const auto& [hour, expected] : cases) {
    SCOPED_TRACE(hour ? std::to_string(*hour) : "absent");
    EXPECT_EQ(LocationModel::solarHourToDuration(hour), expected);
  }
}

// The sun's day as the zone's wall clock shows it, far north and south and across a clock change.
TEST(LocationResolutionTest, TheSunsDayOnTheWallClock) {
  enum Kind { risesAndSets, polarDay, polarNight };
  struct Case {
    const char* what;
    const char* zone;
    double latitude, longitude;
    TimePoint now;
    Kind kind;
    // For a sun that rises and sets: the sunset's bounds, hours since the day's midnight.
    double sunsetFrom = 0, sunsetTo = 24;
  };
  const Case cases[] = {
      {"Reykjavik's sunset after midnight", "Atlantic/Reykjavik", 64.15, -21.94,
       utc(2026, 6, 21, 12), risesAndSets, 24, 24.25},
      {"Fairbanks's too", "America/Anchorage", 64.84, -147.72, utc(2026, 6, 21, 22), risesAndSets,
       24.5, 25},
      {"Reykjavik in December", "Atlantic/Reykjavik", 64.15, -21.94, utc(2026, 12, 21, 12),
       risesAndSets, 15, 16},
      {"Fairbanks in December", "America/Anchorage", 64.84, -147.72, utc(2026, 12, 21, 22),
       risesAndSets, 14.5, 15.5},
      {"Tromsø's midnight sun", "Europe/Oslo", 69.65, 18.96, utc(2026, 6, 21, 12), polarDay},
      {"Tromsø's polar night", "Europe/Oslo", 69.65, 18.96, utc(2026, 12, 21, 12), polarNight},
      {"McMurdo in June", "Antarctica/McMurdo", -77.85, 166.67, utc(2026, 6, 21, 0), polarNight},
      {"McMurdo in December", "Antarctica/McMurdo", -77.85, 166.67, utc(2026, 12, 21, 0), polarDay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FakeClock clock(c.now);
    const TimezoneModel model(c.zone, c.latitude, c.longitude, clock);
    // Unlike the sunrise(), noon() and sunset() readers, sunDay() has a value on polar days too;
    // the day's kind is then read from polarDay() and polarNight().
    ASSERT_TRUE(model.sunDay());
    const SunDay day = *model.sunDay();
    EXPECT_EQ(day.polarDay(), c.kind == polarDay);
    EXPECT_EQ(day.polarNight(), c.kind == polarNight);
    // Noon is the sun's highest point, near the middle of the day on every one of them.
    EXPECT_GT(day.noon, hours(10));
    EXPECT_LT(day.noon, hours(15));
    if (c.kind == risesAndSets) {
      EXPECT_LT(day.sunrise, day.noon);
      EXPECT_GT(day.sunset, day.noon);
      // Bounds are turned into whole seconds, for example 24.5 h into 88200 s, and are inclusive
      // at both ends.
      EXPECT_GE(day.sunset, seconds(static_cast<int>(c.sunsetFrom * 3600)));
      EXPECT_LE(day.sunset, seconds(static_cast<int>(c.sunsetTo * 3600)));
    } else if (c.kind == polarDay) {
      // Midnight sun is expressed as 24 hours of daylight centred on noon, so the sunrise can fall
      // before midnight: a noon of 12:45 gives a sunrise of 00:45, but one of 11:30 gives -00:30.
      EXPECT_EQ(day.sunrise, day.noon - hours(12));
      EXPECT_EQ(day.sunset, day.noon + hours(12));
    } else {
      // Polar night is a day of zero length: both events collapse onto noon.
      EXPECT_EQ(day.sunrise, day.noon);
      EXPECT_EQ(day.sunset, day.noon);
    }
  }
}

// sunDay() gives times as the wall clock shows them at the event, while sunrise() stays on the
// offset in force when the model was built. On a day when the clocks change after that moment, the
// two differ by the size of the change.
TEST(LocationResolutionTest, EventsKeepTheirWallClockTimeOnADaylightSavingDay) {
  // Read at 00:30 EST on the day New York moves to EDT at 02:00: the events happen in EDT.
  const FakeClock early(utc(2026, 3, 8, 5, 30));
  const TimezoneModel model("America/New_York", 40.71, -74.01, early);
  ASSERT_TRUE(model.sunDay());
  const auto zone = model.location();
  // A local date without a zone. Adding an event to it gives a wall-clock reading, not elapsed
  // time since midnight; on this 23-hour day the two differ by an hour after 02:00.
  const date::local_days day = date::local_days{date::year{2026} / 3 / 8};
  for (const seconds event :
       {model.sunDay()->sunrise, model.sunDay()->noon, model.sunDay()->sunset}) {
    // The wall-clock time read back as an instant is in daylight time (UTC-4).
    const TimePoint instant = zone->toInstant(LocalDateTime::fromLocalTime(day + event));
    EXPECT_EQ(zone->offsetAt(instant), -hours(4));
  }
  // Sunrise near 07:10 EDT (06:10 on the standard-time clock the computation used).
  EXPECT_GT(model.sunDay()->sunrise, hours(7));
  EXPECT_LT(model.sunDay()->sunrise, hours(7) + minutes(30));
  ASSERT_TRUE(model.sunrise());
  // The one-second tolerance leaves room for fractions of a second being cut differently on the
  // two paths.
  EXPECT_NEAR(model.sunrise()->count(), (model.sunDay()->sunrise - hours(1)).count(), 1);
}

}  // namespace
}  // namespace meridale
