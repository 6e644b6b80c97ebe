/*
 * Checks the time helpers at pinned moments, with a FakeClock standing in for the present so that
 * daylight saving rules give known offsets. The cases cover the gap between two zones, conversion
 * between durations and fractions of an hour or day, a location frozen at one offset, and the
 * replacing of single fields in a zoned time.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/time/world_map.h"
#include "records_testing/fake_clock.h"
#include "utils/extensions.h"
#include "utils/utils.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;

// The time of day is added to the UTC date as a plain duration, so no zone rule takes part in
// building the instants.
TimePoint utcAt(int y, int mo, int d, int h, int mi, int s = 0) {
  return TimePoint(date::sys_days(date::year{y} / mo / d) + std::chrono::hours(h) +
                   std::chrono::minutes(mi) + std::chrono::seconds(s));
}

TEST(TimeDifference, SecondMinusFirstAtTheMomentOfTheCall) {
  const auto berlin = WorldMap::getLocation("Europe/Berlin");
  const auto newYork = WorldMap::getLocation("America/New_York");
  const auto kolkata = WorldMap::getLocation("Asia/Kolkata");
  FakeClock winter(utcAt(2025, 1, 15, 12, 0));
  // In January Kolkata is at +5:30 and Berlin at +1, which leaves 4:30. Swapping the arguments
  // only turns the sign.
  EXPECT_EQ(timeDifference(*berlin, *kolkata, winter), 4h + 30min);
  EXPECT_EQ(timeDifference(*kolkata, *berlin, winter), -(4h + 30min));
  EXPECT_EQ(timeDifference(*berlin, *berlin, winter), 0us);
  // Between the American and the European change the gap is an hour short.
  EXPECT_EQ(timeDifference(*newYork, *berlin, winter), 6h);
  FakeClock march(utcAt(2025, 3, 20, 12, 0));
  // On 20 March New York has already moved to -4 while Berlin is still at +1, hence 5 hours and
  // not 6.
  EXPECT_EQ(timeDifference(*newYork, *berlin, march), 5h);
}

TEST(CalculateDurationDifference, WholeMinutesAsHours) {
  // The 59 seconds are dropped before dividing: 330 minutes over 60 is 5.5.
  EXPECT_DOUBLE_EQ(calculateDurationDifference(5h + 30min + 59s), 5.5);
  EXPECT_DOUBLE_EQ(calculateDurationDifference(45min), 0.75);
  EXPECT_DOUBLE_EQ(calculateDurationDifference(-30min), -0.5);
  EXPECT_DOUBLE_EQ(calculateDurationDifference(-(5h + 45min)), -5.75);
}

TEST(SystemTimezone, KeepsTheOffsetOfItsMomentForEver) {
  const auto berlin = WorldMap::getLocation("Europe/Berlin");
  FakeClock summer(utcAt(2025, 7, 1, 12, 0));
  EXPECT_EQ(getSystemTimezoneInfo(*berlin, summer), std::make_pair(std::string("CEST"), 7200s));
  const auto location = getSystemTimezoneLocation(*berlin, summer);
  EXPECT_EQ(location->name(), "CEST");
  // The location holds the one offset read in July, so January gets 2 hours as well, where Berlin
  // itself would give 1. It also reports no daylight saving, though its name is the summer
  // abbreviation.
  EXPECT_EQ(location->offsetAt(utcAt(2025, 1, 1, 0, 0)), 2h);
  EXPECT_EQ(location->offsetAt(utcAt(2025, 7, 1, 0, 0)), 2h);
  EXPECT_EQ(location->zoneAt(utcAt(2025, 1, 1, 0, 0)).abbreviation, "CEST");
  EXPECT_FALSE(location->zoneAt(utcAt(2025, 1, 1, 0, 0)).isDst);
}

TEST(ToDuration, TruncatesTowardZero) {
  EXPECT_EQ(toDuration(0), 0s);
  EXPECT_EQ(toDuration(0.5), 12h);
  EXPECT_EQ(toDuration(1.0), 24h);
  // 0.99999 of 86400 seconds is 86399.136, cut to 86399. Rounding up at a full second would reach
  // the next day.
  EXPECT_EQ(toDuration(0.99999), 23h + 59min + 59s);
  EXPECT_EQ(toDuration(-0.25), -6h);
}

TEST(ToDateTime, TodayInTheLocationAsElapsedTime) {
  const auto tokyo = WorldMap::getLocation("Asia/Tokyo");
  // 20:00 UTC on 1 March is already 2 March in Tokyo.
  FakeClock clock(utcAt(2025, 3, 1, 20, 0));
  const ZonedDateTime midnight = toDateTime(0, *tokyo, clock);
  EXPECT_EQ(midnight.local, (LocalDateTime{2025, 3, 2, 0, 0, 0, 0}));
  EXPECT_EQ(toDateTime(0.5, *tokyo, clock).local, (LocalDateTime{2025, 3, 2, 12, 0, 0, 0}));

  // On the day Berlin springs forward, half a day after midnight is 13:00 on the clock.
  const auto berlin = WorldMap::getLocation("Europe/Berlin");
  // 06:00 UTC is already after the change, yet the day has to start from midnight at the old
  // offset: 23:00 UTC the evening before, and 12 hours on is 11:00 UTC, or 13:00 at +2.
  FakeClock changeDay(utcAt(2025, 3, 30, 6, 0));
  EXPECT_EQ(toDateTime(0.5, *berlin, changeDay).local, (LocalDateTime{2025, 3, 30, 13, 0, 0, 0}));
}

TEST(CopyWith, ReplacesFieldsInTheSameLocation) {
  const auto utc = WorldMap::utc();
  const ZonedDateTime noonUtc = utc->at(utcAt(2025, 1, 7, 12, 0));
  const ZonedDateTime utcCopy = copyWith(noonUtc, *utc, {.hour = 18, .minute = 30});
  EXPECT_EQ(utcCopy.instant, utcAt(2025, 1, 7, 18, 30));
  EXPECT_EQ(utcCopy.zone.offset, 0s);

  const auto kolkata = WorldMap::getLocation("Asia/Kolkata");
  const ZonedDateTime there = kolkata->at(utcAt(2025, 1, 7, 12, 0));
  // Fields not named keep their values. The local start is 17:30 on the 7th; midnight on the 9th
  // at +5:30 is 18:30 UTC on the 8th.
  const ZonedDateTime copy = copyWith(there, *kolkata, {.day = 9, .hour = 0, .minute = 0});
  EXPECT_EQ(copy.local, (LocalDateTime{2025, 1, 9, 0, 0, 0, 0}));
  EXPECT_EQ(copy.instant, utcAt(2025, 1, 8, 18, 30));

  // Months outside 1 to 12 carry into the year: 14 is February of the next year, and 0 is December
  // of the year before.
  EXPECT_EQ(copyWith(there, *kolkata, {.month = 14}).local.year, 2026);
  EXPECT_EQ(copyWith(there, *kolkata, {.month = 14}).local.month, 2);
  EXPECT_EQ(copyWith(there, *kolkata, {.month = 0}).local.month, 12);
  EXPECT_EQ(copyWith(there, *kolkata, {.month = 0}).local.year, 2024);
  // February 2025 has 28 days, so day 30 runs on to 2 March, with the time of day kept.
  EXPECT_EQ(copyWith(there, *kolkata, {.month = 2, .day = 30}).local,
            (LocalDateTime{2025, 3, 2, 17, 30, 0, 0}));
}

}  // namespace
}  // namespace meridale
