#include <chrono>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include <spa/spa.h>
#include <spa/spa_steps.h>

namespace meridale {
namespace {

SPAOutput at(SPADateTime date, double latitude, double longitude, double timezone) {
  return spaCalculate(SPAParams(date, latitude, longitude, timezone));
}

double hours(int h, int m, int s) {
  return h + m / 60.0 + s / 3600.0;
}

TEST(SpaTest, ParamsTakeTheFixedSiteValues) {
  const SPAParams params({2026, 3, 20, 10, 5, 7, 250, 500}, 51.5, -0.12, 1.5);
  EXPECT_DOUBLE_EQ(params.second, 7.2505);
  EXPECT_EQ(params.latitude, 51.5);
  EXPECT_EQ(params.longitude, -0.12);
  EXPECT_EQ(params.timezone, 1.5);
  EXPECT_EQ(params.deltaUt1, 0);
  EXPECT_EQ(params.deltaT, 0);
  EXPECT_EQ(params.elevation, 0);
  EXPECT_EQ(params.pressure, 1013);
  EXPECT_EQ(params.temperature, 15);
  EXPECT_EQ(params.atmosRefract, 0.5667);
}

TEST(SpaTest, TablesHaveTheStandardRows) {
  using namespace spa;
  auto sizes = [](const auto& series) {
    std::vector<std::size_t> out;
    for (const auto& s : series) out.push_back(s.size());
    return out;
  };
  EXPECT_EQ(sizes(kEarthLTerms), (std::vector<std::size_t>{64, 34, 20, 7, 3, 1}));
  EXPECT_EQ(sizes(kEarthBTerms), (std::vector<std::size_t>{5, 2}));
  EXPECT_EQ(sizes(kEarthRTerms), (std::vector<std::size_t>{40, 10, 6, 2, 1}));
  EXPECT_EQ(kNutationMultipliers.size(), 63u);
  EXPECT_EQ(kNutationTerms.size(), 63u);
  EXPECT_EQ(kEarthLTerms[1][0].a, 628331966747.0);
  EXPECT_EQ(kEarthBTerms[0][0].c, 84334.662);
  EXPECT_EQ(kEarthBTerms[1][1].b, 1.73);
  EXPECT_EQ(kEarthRTerms[4][0].c, 6283.08);
  EXPECT_EQ(kNutationMultipliers[0].y[4], 1);
  EXPECT_EQ(kNutationTerms[0].a, -171996);
  EXPECT_EQ(kNutationTerms[0].d, 8.9);
}

// Julian days of the astronomical almanac's worked examples.
TEST(SpaTest, JulianDayOfKnownDates) {
  struct Case {
    SPADateTime date;
    double jd;
  };
  const Case cases[] = {
      {{2000, 1, 1, 12}, 2451545.0},
      {{1999, 1, 1}, 2451179.5},
      {{1987, 1, 27}, 2446822.5},
      {{1987, 6, 19, 12}, 2446966.0},
      {{1988, 1, 27}, 2447187.5},
      {{1988, 6, 19, 12}, 2447332.0},
      {{1900, 1, 1}, 2415020.5},
      {{1600, 1, 1}, 2305447.5},
      {{1600, 12, 31}, 2305812.5},
      {{837, 4, 10, 7, 12}, 2026871.8},
      {{-123, 12, 31}, 1676496.5},
      {{-122, 1, 1}, 1676497.5},
      {{-1000, 7, 12, 12}, 1356001.0},
      {{-1000, 2, 29}, 1355866.5},
      {{-1001, 8, 17, 21, 36}, 1355671.4},
      {{-4712, 1, 1, 12}, 0.0},
      // Either side of the Gregorian reform: no correction at or below 2299160.
      {{1582, 10, 15}, 2299160.5},
      {{1582, 10, 4}, 2299159.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date.year);
    EXPECT_NEAR(spa::julianDay(c.date, 0, 0), c.jd, 1e-6);
  }
  // The zone shifts the instant: 12:00 at UTC+2 is 10:00 UTC.
  EXPECT_NEAR(spa::julianDay({2000, 1, 1, 12}, 0, 2), 2451545.0 - 2.0 / 24, 1e-9);
}

// The worked example of the algorithm's published description (its site values differ from
// ours only in elevation, pressure, temperature and ΔT, which move these figures by seconds).
TEST(SpaTest, PublishedReferenceDay) {
  const SPAOutput out = at({2003, 10, 17, 12, 30, 30}, 39.742476, -105.1786, -7);
  EXPECT_NEAR(*out.sunrise, hours(6, 12, 43), 20 / 3600.0);
  EXPECT_NEAR(*out.transit, hours(11, 46, 4), 20 / 3600.0);
  EXPECT_NEAR(*out.sunset, hours(17, 20, 19), 20 / 3600.0);
  EXPECT_NEAR(*out.zenith, 50.11162, 0.02);
  EXPECT_NEAR(*out.azimuth, 194.34024 - 180, 0.02);
}

struct Place {
  const char* name;
  SPADateTime date;
  double latitude;
  double longitude;
  double timezone;
};

// Checks that need no reference output: at the transit hour the sun is on the meridian (due
// south or due north); transit lies within the equation of time (under 17 minutes) of mean
// solar noon; rise and set sit about symmetrically around transit; all in [0, 24).
TEST(SpaTest, EventsAgreeWithTheSunsGeometry) {
  const Place places[] = {
      {"equator, equinox", {2026, 3, 20}, 0.0, 0.0, 0},
      {"Quito", {2026, 6, 21}, -0.18, -78.47, -5},
      {"London, winter", {2026, 12, 21}, 51.5074, -0.1278, 0},
      {"Sydney, summer", {2026, 1, 10}, -33.8688, 151.2093, 11},
      {"Kolkata (:30)", {2026, 5, 1}, 22.5726, 88.3639, 5.5},
      {"Kathmandu (:45)", {2026, 9, 1}, 27.7172, 85.324, 5.75},
      {"St. John's (-:30)", {2026, 7, 1}, 47.5615, -52.7126, -2.5},
      {"Tromsø, spring", {2026, 3, 30}, 69.6492, 18.9553, 2},
  };
  for (const auto& p : places) {
    SCOPED_TRACE(p.name);
    const SPAOutput out = at(p.date, p.latitude, p.longitude, p.timezone);
    for (double hour : {*out.sunrise, *out.transit, *out.sunset}) {
      EXPECT_GE(hour, 0);
      EXPECT_LT(hour, 24);
    }
    const double meanNoon = 12 - p.longitude / 15 + p.timezone;
    EXPECT_LT(std::fabs(*out.transit - meanNoon), 17 / 60.0);
    EXPECT_NEAR(*out.transit - *out.sunrise, *out.sunset - *out.transit, 3 / 60.0);

    // The sun stands highest at the transit instant.
    auto zenithAt = [&](double hour) {
      const int h = static_cast<int>(hour);
      const int m = static_cast<int>((hour - h) * 60);
      const int s = static_cast<int>(((hour - h) * 60 - m) * 60);
      return *at({p.date.year, p.date.month, p.date.day, h, m, s}, p.latitude, p.longitude,
                 p.timezone)
                  .zenith;
    };
    const double atTransit = zenithAt(*out.transit);
    EXPECT_LT(atTransit, zenithAt(*out.transit - 3 / 60.0));
    EXPECT_LT(atTransit, zenithAt(*out.transit + 3 / 60.0));
  }
  // At the equator on the equinox the day is twelve hours plus the refraction and sun's radius.
  const SPAOutput equinox = at({2026, 3, 20}, 0, 0, 0);
  EXPECT_NEAR(*equinox.sunset - *equinox.sunrise, 12 + 7 / 60.0, 2 / 60.0);
}

TEST(SpaTest, AzimuthRunsWestwardFromSouth) {
  // London, June: sun due south at noon, in the east in the morning, the west in the evening.
  const SPAOutput day = at({2026, 6, 21}, 51.5, 0, 0);
  const SPAOutput morning = at({2026, 6, 21, 6}, 51.5, 0, 0);
  const SPAOutput evening = at({2026, 6, 21, 18}, 51.5, 0, 0);
  EXPECT_GT(*morning.azimuth, 180);  // east of the meridian: 270 is due east
  EXPECT_LT(*evening.azimuth, 180);  // 90 is due west
  EXPECT_GT(*evening.azimuth, 60);
  EXPECT_LT(*morning.azimuth, 300);
  EXPECT_NEAR(*day.transit, 12.03, 0.05);
  const double t = *day.transit;
  const int m = static_cast<int>((t - 12) * 60);
  const int sec = static_cast<int>(((t - 12) * 60 - m) * 60);
  const double noonAzimuth = *at({2026, 6, 21, 12, m, sec}, 51.5, 0, 0).azimuth;
  EXPECT_LT(std::min(noonAzimuth, 360 - noonAzimuth), 0.1);
}

TEST(SpaTest, PolarDayAndNightHaveNoEvents) {
  for (const SPADateTime date : {SPADateTime{2026, 6, 21, 12}, SPADateTime{2026, 12, 21, 12}}) {
    SCOPED_TRACE(date.month);
    const SPAOutput out = at(date, 80, 15, 1);
    EXPECT_EQ(*out.transit, kSpaNoEvent);
    EXPECT_EQ(*out.sunrise, kSpaNoEvent);
    EXPECT_EQ(*out.sunset, kSpaNoEvent);
    ASSERT_TRUE(std::isfinite(*out.zenith));
    ASSERT_TRUE(std::isfinite(*out.azimuth));
    // Midday sun above the horizon in June, below it in December.
    if (date.month == 6) {
      EXPECT_LT(*out.zenith, 90);
    } else {
      EXPECT_GT(*out.zenith, 90);
    }
  }
  // Southern hemisphere: polar night in June.
  EXPECT_EQ(*at({2026, 6, 21}, -80, 0, 0).sunrise, kSpaNoEvent);
}

TEST(SpaTest, SunsetPastLocalMidnightWraps) {
  // Reykjavik's longitude kept on a clock three hours ahead: sunset falls after midnight.
  const SPAOutput out = at({2026, 6, 1}, 64.15, -21.94, 3);
  EXPECT_GE(*out.sunset, 0);
  EXPECT_LT(*out.sunset, *out.sunrise);
  EXPECT_LT(*out.sunset, 6);
  const SPAOutput utcClock = at({2026, 6, 1}, 64.15, -21.94, 0);
  EXPECT_NEAR(*out.sunset, std::fmod(*utcClock.sunset + 3, 24), 1e-6);
}

TEST(SpaTest, WholeHourZoneShiftMovesEventsModulo24) {
  const SPAOutput base = at({2026, 8, 15}, 35.68, 139.69, 9);
  for (double shift : {-12.0, -5.0, 3.0, 14.0}) {
    const SPAOutput moved = at({2026, 8, 15}, 35.68, 139.69, 9 + shift);
    EXPECT_NEAR(*moved.sunrise, std::fmod(*base.sunrise + shift + 48, 24), 1e-6);
    EXPECT_NEAR(*moved.transit, std::fmod(*base.transit + shift + 48, 24), 1e-6);
    EXPECT_NEAR(*moved.sunset, std::fmod(*base.sunset + shift + 48, 24), 1e-6);
  }
}

TEST(SpaTest, TimeOfDayMovesThePositionButNotTheEvents) {
  const SPAOutput morning = at({2026, 4, 2, 8, 15, 30}, 48.85, 2.35, 2);
  const SPAOutput evening = at({2026, 4, 2, 19, 45}, 48.85, 2.35, 2);
  EXPECT_EQ(morning.sunrise, evening.sunrise);
  EXPECT_EQ(morning.transit, evening.transit);
  EXPECT_EQ(morning.sunset, evening.sunset);
  EXPECT_NE(morning.zenith, evening.zenith);
  EXPECT_NE(morning.azimuth, evening.azimuth);
}

// Places all over the world at one instant, each on its own clock, as a board of cards holds
// them: the batch gives each exactly what the single call gives.
TEST(SpaTest, BatchEqualsTheSingleCallForEveryPlace) {
  using namespace std::chrono;
  const sys_seconds instant =
      sys_days{year{2026} / 3 / 20} + std::chrono::hours{23} + minutes{40} + seconds{7};
  std::vector<SPAParams> params;
  for (int i = 0; i < 100; ++i) {
    const double latitude = -89.5 + 179.0 * i / 99.0;  // both poles' days and nights included
    const double longitude = -180.0 + 359.0 * ((i * 37) % 100) / 99.0;
    const double timezone =
        std::vector{-12.0, -9.5, -3.0, 0.0, 1.0, 5.5, 5.75, 9.0, 12.75, 14.0}[i % 10];
    const auto local = instant + seconds{static_cast<long long>(timezone * 3600)};
    const year_month_day date{floor<days>(local)};
    const hh_mm_ss time{local - floor<days>(local)};
    params.emplace_back(SPADateTime{int(date.year()), int(unsigned(date.month())),
                                    int(unsigned(date.day())), int(time.hours().count()),
                                    int(time.minutes().count()), int(time.seconds().count())},
                        latitude, longitude, timezone);
  }
  params[7].deltaT = 69.2;  // another ΔT is another instant and another day
  params[8] = params[7];
  params[8].deltaT = 0;

  const std::vector<SPAOutput> batch = spaCalculateAll(params);
  ASSERT_EQ(batch.size(), params.size());
  int withEvents = 0;
  for (std::size_t i = 0; i < params.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(batch[i], spaCalculate(params[i]));
    if (*batch[i].sunrise != kSpaNoEvent) ++withEvents;
  }
  EXPECT_GT(withEvents, 80);
  EXPECT_NE(batch[7], batch[8]);
  EXPECT_TRUE(spaCalculateAll({}).empty());
}

TEST(SpaTest, NormalisationsKeepTheirRanges) {
  using namespace spa;
  EXPECT_EQ(limitDegrees(-30), 330);
  EXPECT_EQ(limitDegrees(720), 0);
  EXPECT_NEAR(limitDegrees180(190), 10, 1e-9);
  EXPECT_NEAR(limitDegrees180pm(190), -170, 1e-9);
  EXPECT_EQ(limitDegrees180pm(180), 180);
  EXPECT_EQ(limitDegrees180pm(-180), 180);
  EXPECT_DOUBLE_EQ(limitZero2One(-0.25), 0.75);
  EXPECT_EQ(sunHourAngleAtRiseSet(89, 23, -0.83337), kSpaNoEvent);
  EXPECT_EQ(sunHourAngleAtRiseSet(NAN, 23, -0.83337), kSpaNoEvent);
}

// Sunrise, solar noon and sunset of the local day against NOAA's solar calculator (its
// published equations, each event iterated at its own instant; PyEphem agrees within 3 s), in
// seconds after local midnight, at places where the local day and the UTC day differ most:
// high latitudes near the equinoxes, when the sun's times move fastest, and zones far from UTC.
TEST(SpaTest, LocalDayEventsAgreeWithNoaa) {
  struct Case {
    const char* name;
    SPADateTime date;
    double latitude;
    double longitude;
    double timezone;
    int sunrise, noon, sunset;
  };
  const Case cases[] = {
      {"McMurdo, March equinox", {2026, 3, 20}, -77.8460, 166.6760, 13, 27539, 50452, 73131},
      {"McMurdo, September equinox", {2026, 9, 23}, -77.8460, 166.6760, 12, 23509, 45951, 68620},
      {"Utqiagvik, March equinox", {2026, 3, 20}, 71.2906, -156.7886, -8, 30227, 52467, 74851},
      {"Utqiagvik, September equinox", {2026, 9, 22}, 71.2906, -156.7886, -8, 29274, 51585, 73752},
      {"Fairbanks, March equinox", {2026, 3, 21}, 64.8378, -147.7164, -8, 27995, 50273, 72654},
      {"Tromsø, March equinox", {2026, 3, 20}, 69.6492, 18.9553, 1, 20632, 42698, 64893},
      {"Reykjavík, September equinox", {2026, 9, 22}, 64.1466, -21.9426, 0, 25840, 48029, 70120},
      {"Calgary, March equinox", {2026, 3, 20}, 51.0447, -114.0719, -6, 27509, 49418, 71386},
      {"Ushuaia, December solstice", {2026, 12, 21}, -54.8019, -68.3030, -3, 17485, 48683, 79881},
      {"Honolulu, June solstice", {2026, 6, 21}, 21.3069, -157.8583, -10, 21024, 45201, 69379},
      {"Kiritimati, June solstice", {2026, 6, 21}, 1.8721, -157.4278, 14, 23069, 45085, 67101},
      {"Apia, December solstice", {2026, 12, 21}, -13.8333, -171.7667, 13, 21389, 44693, 67998},
      {"Singapore, December solstice", {2026, 12, 21}, 1.3521, 103.8198, 8, 25275, 46959, 68644},
      // Noon at a UTC midnight: no UTC day holds the local day's transit as its own.
      {"Fiji's longitude on UTC+12", {2026, 9, 20}, 14.7526, 178.4077, 12, 21318, 43200, 65069},
      {"the date line on UTC+14", {2026, 9, 8}, 40.1758, 179.5298, 14, 27332, 50385, 73396},
      // A day of 22 hours, its sunset after the local midnight.
      {"Arctic summer", {2026, 7, 26}, 69.1289, -97.6192, -5, 9359, 49022, 88148},
      {"Antarctic summer", {2026, 1, 22}, -68.8980, -140.3490, -9, 5535, 45185, 84283},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SPAOutput out =
        spaCalculateLocalDay(SPAParams(c.date, c.latitude, c.longitude, c.timezone));
    const double tolerance = std::fabs(c.latitude) >= 60 ? 60 : 30;
    // Hours are on the clock, in [0, 24): a sunset after midnight reads as the small hours.
    auto off = [](double hours, int seconds) {
      return std::remainder(hours * 3600 - seconds, 86400.0);
    };
    EXPECT_NEAR(off(*out.sunrise, c.sunrise), 0, tolerance);
    EXPECT_NEAR(off(*out.transit, c.noon), 0, tolerance);
    EXPECT_NEAR(off(*out.sunset, c.sunset), 0, tolerance);
  }
}

// Where the zone is near UTC the local day is the UTC day: the same events, within the seconds
// of the local day's second correction of sunrise and sunset.
TEST(SpaTest, LocalDayIsTheUtcDayNearGreenwich) {
  const SPAParams london({2026, 3, 20, 9}, 51.5074, -0.1278, 0);
  const SPAOutput local = spaCalculateLocalDay(london);
  const SPAOutput utc = spaCalculate(london);
  EXPECT_EQ(local.zenith, utc.zenith);
  EXPECT_EQ(local.azimuth, utc.azimuth);
  EXPECT_NEAR(*local.transit, *utc.transit, 1 / 3600.0);
  EXPECT_NEAR(*local.sunrise, *utc.sunrise, 2 / 3600.0);
  EXPECT_NEAR(*local.sunset, *utc.sunset, 2 / 3600.0);
  const SPAOutput night = spaCalculateLocalDay(SPAParams({2026, 6, 21}, -80, 0, 0));
  EXPECT_EQ(*night.sunrise, kSpaNoEvent);
}

}  // namespace
}  // namespace meridale
