/*
 * Checks the time zone database and the arithmetic on it, in both directions: from an instant to
 * offset, abbreviation and wall clock, and from a wall-clock reading back to its instant,
 * including readings a clock change skips or repeats. Expected values are fixed real-world cases,
 * supplemented by sweeps around changes that compare two ways to the same answer. Small zones
 * built by hand, POSIX rule strings and raw zone file bytes reach edges that real zones seldom
 * show. The last tests set the TZ variable of the process, which their fixture puts back.
 */
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <core/time/world_map.h>
#include <local_timezone/local_timezone.h>

#include "test_time.h"

#include "time/posix_zone_rule.h"

namespace meridale {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

TEST(WorldMapTest, KnowsCanonicalAndOldNamesButNoFileNames) {
  const auto& locations = WorldMap::locations();
  // A lower bound, so an update of the database that adds names does not break the test.
  EXPECT_GT(locations.size(), 590u);
  for (const char* name : {"America/New_York", "Asia/Kolkata", "Asia/Calcutta", "US/Eastern",
                           "Europe/Kiev", "Etc/GMT+5", "UTC", "GMT", "Asia/Kathmandu"})
    EXPECT_TRUE(WorldMap::contains(name)) << name;
  // Files that lie beside the zones are not zones, and names are matched with their case:
  // `asia/kolkata` is unknown.
  for (const char* name : {"localtime", "posixrules", "zone.tab", "right/UTC", "asia/kolkata", ""})
    EXPECT_FALSE(WorldMap::contains(name)) << name;
  // An old name and its modern one need only give equal zone records; each location keeps the name
  // it was asked by.
  EXPECT_EQ(WorldMap::getLocation("Asia/Calcutta")->zoneAt(utc(2026, 1, 1)),
            WorldMap::getLocation("Asia/Kolkata")->zoneAt(utc(2026, 1, 1)));
}

TEST(WorldMapTest, EveryKnownZoneResolvesAnOffset) {
  for (const auto& [name, location] : WorldMap::locations()) {
    EXPECT_EQ(location->name(), name);
    const seconds offset = location->offsetAt(utc(2026, 6, 1));
    // Catches a misread file: the largest offset among the cases below is 14 hours, so anything
    // past 15 is no real zone.
    EXPECT_LE(std::chrono::abs(offset), hours{15}) << name;
  }
}

// Zones are read as they are asked for; the whole map, read later, hands out the same ones.
TEST(WorldMapTest, ZonesReadOnFirstUseAreTheOnesOfTheWholeMap) {
  WorldMap::load();
  const auto tokyo = WorldMap::getLocation("Asia/Tokyo");
  const auto link = WorldMap::getLocation("Asia/Calcutta");
  // These compare pointers, not contents: a zone read alone must be the same object when the whole
  // map is built later, or holders of the two would disagree on identity.
  EXPECT_EQ(WorldMap::findLocation("Asia/Tokyo"), tokyo);
  EXPECT_EQ(link->name(), "Asia/Calcutta");
  const auto& locations = WorldMap::locations();
  EXPECT_EQ(locations.at("Asia/Tokyo"), tokyo);
  EXPECT_EQ(locations.at("Asia/Calcutta"), link);
  EXPECT_EQ(WorldMap::findLocation("Asia/Tokyo"), tokyo);
  EXPECT_EQ(WorldMap::findLocation("Mars/Olympus_Mons"), nullptr);
}

TEST(WorldMapTest, UnknownZoneFailsWithItsName) {
  // Two ways to ask: `findLocation` answers null for an unknown name, `getLocation` throws.
  EXPECT_EQ(WorldMap::findLocation("Mars/Olympus_Mons"), nullptr);
  try {
    WorldMap::getLocation("Mars/Olympus_Mons");
    // Reached only when nothing was thrown.
    FAIL();
  } catch (const TimeZoneNotFoundException& e) {
    EXPECT_EQ(e.zoneName(), "Mars/Olympus_Mons");
    EXPECT_NE(std::string(e.what()).find("Mars/Olympus_Mons"), std::string::npos);
  }
}

TEST(WorldMapTest, ReloadKeepsHandedOutLocationsWorking) {
  // Held across `load()`. The old location must keep answering, so a reload may not pull the data
  // from under those who hold it.
  const auto before = WorldMap::getLocation("Asia/Beirut");
  WorldMap::load();
  EXPECT_TRUE(WorldMap::isLoaded());
  EXPECT_EQ(before->offsetAt(utc(2026, 1, 10)), hours{2});
  EXPECT_EQ(WorldMap::getLocation("Asia/Beirut")->offsetAt(utc(2026, 7, 10)), hours{3});
}

struct ZoneCase {
  const char* zone;
  TimePoint instant;
  // Counted east of UTC, so instant plus offset gives the local reading: 03:00 UTC on 1 July with
  // -4 hours is 23:00 on 30 June.
  seconds offset;
  bool isDst;
  const char* abbreviation;
  LocalDateTime local;
};

TEST(TimeZoneLocationTest, ZoneRecordAndLocalTimeAtAnInstant) {
  // Several instants are chosen so that the local date differs from the UTC one. Kiritimati at +14
  // turns 12:00 on 31 December 2026 into 02:00 on 1 January 2027, and St John's at -2:30 turns
  // 12:00 into 09:30.
  const ZoneCase cases[] = {
      {"America/New_York", utc(2026, 1, 15, 12), -hours{5}, false, "EST", local(2026, 1, 15, 7)},
      {"America/New_York", utc(2026, 7, 1, 3), -hours{4}, true, "EDT", local(2026, 6, 30, 23)},
      // Dublin's winter time is the database's negative daylight saving; summer is standard.
      {"Europe/Dublin", utc(2026, 1, 15, 12), hours{0}, true, "GMT", local(2026, 1, 15, 12)},
      {"Europe/Dublin", utc(2026, 7, 1, 12), hours{1}, false, "IST", local(2026, 7, 1, 13)},
      {"Australia/Lord_Howe", utc(2026, 1, 15), hours{11}, true, "+11", local(2026, 1, 15, 11)},
      {"Australia/Lord_Howe", utc(2026, 7, 1), hours{10} + minutes{30}, false, "+1030",
       local(2026, 7, 1, 10, 30)},
      {"Asia/Calcutta", utc(2026, 3, 1, 20), hours{5} + minutes{30}, false, "IST",
       local(2026, 3, 2, 1, 30)},
      {"Asia/Kathmandu", utc(2026, 3, 1), hours{5} + minutes{45}, false, "+0545",
       local(2026, 3, 1, 5, 45)},
      {"America/St_Johns", utc(2026, 7, 1, 12), -(hours{2} + minutes{30}), true, "NDT",
       local(2026, 7, 1, 9, 30)},
      {"Pacific/Kiritimati", utc(2026, 12, 31, 12), hours{14}, false, "+14", local(2027, 1, 1, 2)},
      {"Asia/Beirut", utc(1990, 1, 1), hours{2}, false, "EET", local(1990, 1, 1, 2)},
      // Beyond the zone files' listed transitions (2037) their closing rules still apply.
      {"America/New_York", utc(2040, 7, 1, 12), -hours{4}, true, "EDT", local(2040, 7, 1, 8)},
      {"America/New_York", utc(2040, 12, 1, 12), -hours{5}, false, "EST", local(2040, 12, 1, 7)},
      {"US/Eastern", utc(2100, 7, 1, 12), -hours{4}, true, "EDT", local(2100, 7, 1, 8)},
      {"Europe/Dublin", utc(2045, 1, 15, 12), hours{0}, true, "GMT", local(2045, 1, 15, 12)},
      {"Europe/Dublin", utc(2045, 7, 1, 12), hours{1}, false, "IST", local(2045, 7, 1, 13)},
      {"Australia/Lord_Howe", utc(2050, 1, 15), hours{11}, true, "+11", local(2050, 1, 15, 11)},
      {"Australia/Lord_Howe", utc(2050, 7, 1), hours{10} + minutes{30}, false, "+1030",
       local(2050, 7, 1, 10, 30)},
      {"America/Santiago", utc(2041, 1, 10), -hours{3}, true, "-03", local(2041, 1, 9, 21)},
      {"Asia/Kolkata", utc(2060, 1, 1), hours{5} + minutes{30}, false, "IST",
       local(2060, 1, 1, 5, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    // `at` answers zone, reading and instant together; the instant must come back unchanged.
    const ZonedDateTime zoned = WorldMap::getLocation(c.zone)->at(c.instant);
    EXPECT_EQ(zoned.zone.offset, c.offset);
    EXPECT_EQ(zoned.zone.isDst, c.isDst);
    EXPECT_EQ(zoned.zone.abbreviation, c.abbreviation);
    EXPECT_EQ(zoned.local, c.local);
    EXPECT_EQ(zoned.instant, c.instant);
  }
}

struct LocalCase {
  const char* zone;
  LocalDateTime local;
  LocalTimeKind kind;
  // For a unique reading all three are equal. For an ambiguous one `compatible` is the earlier
  // instant, for a nonexistent one the later.
  TimePoint earlier;
  TimePoint later;
  TimePoint compatible;
};

TEST(TimeZoneLocationTest, WallClockReadingsAcrossGapsAndOverlaps) {
  // In an overlap both offsets are real: 01:30 on 1 November is 05:30 UTC in EDT and 06:30 in EST.
  // In a gap neither is, and each side's offset is still applied: 02:30 on 8 March gives 06:30 UTC
  // with EDT and 07:30 with EST. The readings 02:00 in New York and 02:30 on Lord Howe sit just
  // past an overlap and a gap, and must be unique again.
  const LocalCase cases[] = {
      {"America/New_York", local(2026, 7, 1, 12), LocalTimeKind::unique, utc(2026, 7, 1, 16),
       utc(2026, 7, 1, 16), utc(2026, 7, 1, 16)},
      // 02:30 does not exist on the spring-forward night; compatible moves to 03:30 EDT.
      {"America/New_York", local(2026, 3, 8, 2, 30), LocalTimeKind::nonexistent,
       utc(2026, 3, 8, 6, 30), utc(2026, 3, 8, 7, 30), utc(2026, 3, 8, 7, 30)},
      {"America/New_York", local(2026, 11, 1, 1, 30), LocalTimeKind::ambiguous,
       utc(2026, 11, 1, 5, 30), utc(2026, 11, 1, 6, 30), utc(2026, 11, 1, 5, 30)},
      {"America/New_York", local(2026, 11, 1, 2, 0), LocalTimeKind::unique, utc(2026, 11, 1, 7),
       utc(2026, 11, 1, 7), utc(2026, 11, 1, 7)},
      {"Europe/Dublin", local(2026, 3, 29, 1, 30), LocalTimeKind::nonexistent,
       utc(2026, 3, 29, 0, 30), utc(2026, 3, 29, 1, 30), utc(2026, 3, 29, 1, 30)},
      {"Europe/Dublin", local(2026, 10, 25, 1, 30), LocalTimeKind::ambiguous,
       utc(2026, 10, 25, 0, 30), utc(2026, 10, 25, 1, 30), utc(2026, 10, 25, 0, 30)},
      // Lord Howe shifts by half an hour: 02:00 → 01:30 in April, 02:00 → 02:30 in October.
      {"Australia/Lord_Howe", local(2026, 4, 5, 1, 45), LocalTimeKind::ambiguous,
       utc(2026, 4, 4, 14, 45), utc(2026, 4, 4, 15, 15), utc(2026, 4, 4, 14, 45)},
      {"Australia/Lord_Howe", local(2026, 10, 4, 2, 15), LocalTimeKind::nonexistent,
       utc(2026, 10, 3, 15, 15), utc(2026, 10, 3, 15, 45), utc(2026, 10, 3, 15, 45)},
      {"Australia/Lord_Howe", local(2026, 10, 4, 2, 30), LocalTimeKind::unique,
       utc(2026, 10, 3, 15, 30), utc(2026, 10, 3, 15, 30), utc(2026, 10, 3, 15, 30)},
      // 2040: second Sunday of March is the 11th, first Sunday of November the 4th.
      {"America/New_York", local(2040, 3, 11, 2, 30), LocalTimeKind::nonexistent,
       utc(2040, 3, 11, 6, 30), utc(2040, 3, 11, 7, 30), utc(2040, 3, 11, 7, 30)},
      {"America/New_York", local(2040, 11, 4, 1, 30), LocalTimeKind::ambiguous,
       utc(2040, 11, 4, 5, 30), utc(2040, 11, 4, 6, 30), utc(2040, 11, 4, 5, 30)},
  };
  for (const auto& c : cases) {
    // One zone has several cases, so the date is needed to tell which one failed.
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.local.month) + "/" +
                 std::to_string(c.local.day));
    const auto location = WorldMap::getLocation(c.zone);
    const LocalTimeResolution resolution = location->resolve(c.local);
    EXPECT_EQ(resolution.kind, c.kind);
    EXPECT_EQ(resolution.earlier, c.earlier);
    EXPECT_EQ(resolution.later, c.later);
    // Without a choice, `toInstant` uses the compatible one.
    EXPECT_EQ(location->toInstant(c.local), c.compatible);
    EXPECT_EQ(location->toInstant(c.local, Disambiguation::earlier), c.earlier);
    EXPECT_EQ(location->toInstant(c.local, Disambiguation::later), c.later);
  }
}

// toInstant takes a short way through the database where it can; around every change of these
// zones, into the years their closing rule decides, it answers as the full resolution does.
TEST(TimeZoneLocationTest, ToInstantAgreesWithTheFullResolutionAroundEveryChange) {
  // States the choice rules on top of `resolve`, apart from `toInstant`, so that the two can be
  // checked against each other.
  const auto pick = [](const LocalTimeResolution& r, Disambiguation choice) {
    if (choice == Disambiguation::earlier) return r.earlier;
    if (choice == Disambiguation::later) return r.later;
    return r.kind == LocalTimeKind::nonexistent ? r.later : r.earlier;
  };
  // Guards against an empty sweep: a zone with no changes passes without checking anything. Berlin
  // alone brings two a year from 2025 to 2039, so 30.
  int changes = 0;
  for (const char* name : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe",
                           "America/Santiago", "Europe/Dublin", "Africa/Casablanca", "Asia/Tokyo",
                           "Antarctica/Troll", "Pacific/Chatham", "America/St_Johns"}) {
    SCOPED_TRACE(name);
    const auto zone = WorldMap::getLocation(name);
    // Starts among listed changes and runs past 2037, where the closing rule takes over.
    std::optional<TimePoint> change = zone->nextTransition(utc(2024, 12, 1));
    while (change && *change < utc(2040, 1, 1)) {
      ++changes;
      // The shifts cover half-hour as well as full-hour changes, and one second before and exactly
      // on a boundary.
      for (const seconds shift :
           std::array<seconds, 10>{-hours{2}, -minutes{45}, -minutes{30}, -seconds{1}, seconds{0},
                                   minutes{15}, minutes{30}, minutes{59}, hours{1}, hours{2}}) {
        // The shift is added to the wall clock, not to the instant, so it can land on readings
        // that never occur. In New York on 8 March 2026 the change is at 07:00 UTC; an hour before
        // it the clock shows 01:00, and one hour more gives 02:00, inside the gap. From the change
        // itself, at 03:00, half an hour back gives 02:30.
        for (const TimePoint base : {*change - hours{1}, *change}) {
          // Readings of the hour before the change carried forward walk into gaps and overlaps.
          const LocalDateTime reading =
              LocalDateTime::fromLocalTime(zone->localAt(base).toLocalTime() + shift);
          for (const auto choice :
               {Disambiguation::compatible, Disambiguation::earlier, Disambiguation::later})
            ASSERT_EQ(zone->toInstant(reading, choice), pick(zone->resolve(reading), choice))
                << reading.toLocalTime().time_since_epoch().count();
        }
      }
      // The last second of the old period and the first of the new: `offsetAt` must agree with the
      // full zone record on both sides.
      for (const auto at : {*change - seconds{1}, *change})
        ASSERT_EQ(zone->offsetAt(at), zone->zoneAt(at).offset);
      // The search is strict: given a change, it returns the one after. If it returned its
      // argument, this loop would never end.
      change = zone->nextTransition(*change);
    }
  }
  EXPECT_GT(changes, 100);
}

TEST(TimeZoneLocationTest, MillisecondsSurviveTheRoundTrip) {
  const auto location = WorldMap::getLocation("Asia/Kathmandu");
  // 23:59:59.999 on 28 February plus 5:45 is 05:44:59.999 on 1 March, as 2026 is no leap year. The
  // reading thus crosses a month as well.
  const TimePoint instant = utc(2026, 2, 28, 23, 59) + std::chrono::milliseconds{59'999};
  const LocalDateTime reading = location->localAt(instant);
  EXPECT_EQ(reading, (LocalDateTime{2026, 3, 1, 5, 44, 59, 999}));
  // Weekdays count from Monday as 1, so 7 is Sunday.
  EXPECT_EQ(reading.weekday(), 7);
  EXPECT_EQ(location->toInstant(reading), instant);
}

TEST(TimeZoneLocationTest, NextTransitionFindsTheNextChange) {
  const auto newYork = WorldMap::getLocation("America/New_York");
  // Changes come as instants: 02:00 EST is 07:00 UTC in spring, 02:00 EDT is 06:00 UTC in autumn.
  // Asking at the spring change itself yields the autumn one.
  EXPECT_EQ(newYork->nextTransition(utc(2026, 1, 1)), utc(2026, 3, 8, 7));
  EXPECT_EQ(newYork->nextTransition(utc(2026, 3, 8, 7)), utc(2026, 11, 1, 6));
  // A zone whose rule has no further change answers `nullopt`, not a far-off date.
  EXPECT_EQ(WorldMap::getLocation("Asia/Kolkata")->nextTransition(utc(2026, 1, 1)), std::nullopt);
  // From the last listed transition into the rule-made ones.
  EXPECT_EQ(newYork->nextTransition(utc(2037, 12, 1)), utc(2038, 3, 14, 7));
  EXPECT_EQ(newYork->nextTransition(utc(2038, 3, 14, 7)), utc(2038, 11, 7, 6));
}

TEST(TimeZoneLocationTest, FixedLocationHoldsOneZoneAtEveryInstant) {
  // A fixed location takes a name the database need not know, and needs no transitions.
  const auto location = TimeZoneLocation::fixed("India Standard Time", minutes{330}, "IST");
  EXPECT_FALSE(location->isFromDatabase());
  EXPECT_EQ(location->name(), "India Standard Time");
  for (TimePoint instant : {utc(1900, 1, 1), utc(2026, 7, 1), utc(2300, 1, 1)})
    EXPECT_EQ(location->zoneAt(instant), (TimeZone{minutes{330}, false, "IST"}));
  // The reading New York skips on that day is an ordinary one here, as a fixed offset has no gaps.
  EXPECT_EQ(location->resolve(local(2026, 3, 8, 2, 30)).kind, LocalTimeKind::unique);
  // 330 minutes are 5:30, so 05:30 local is midnight UTC.
  EXPECT_EQ(location->toInstant(local(2026, 1, 1, 5, 30)), utc(2026, 1, 1));
  EXPECT_EQ(location->nextTransition(utc(2026, 1, 1)), std::nullopt);
}

// Readings far inside a period are answered from that period alone; near a change, within the
// reach of the zone's offsets, both neighbours are asked. Both must give the instant the reading
// came from, also where the offsets are large.
TEST(TimeZoneLocationTest, ReadingsNearAndFarFromAChangeGiveTheirInstant) {
  const TimeZone east{hours{14}, false, "E"};
  const TimeZone west{hours{-12}, false, "W"};
  // From +14 to -12 the clock falls back 26 hours on 3 March: 14:00 on the 3rd becomes 12:00 on
  // the 2nd. Readings in between occur twice, so the overlap is longer than a day and cannot be
  // found by looking only an hour or two around the change.
  const auto location = TimeZoneLocation::fromTransitions(
      "Test", {utc(2026, 3, 1), utc(2026, 3, 3)}, {0, 1}, {east, west});
  // Runs from 26 February 12:00 to 6 March 00:00 UTC, and so from well before the first change to
  // well after the second.
  for (int hour = -60; hour <= 120; hour += 5) {
    const TimePoint instant = utc(2026, 3, 1) + hours{hour};
    SCOPED_TRACE(hour);
    const LocalDateTime reading = location->localAt(instant);
    const LocalTimeResolution resolution = location->resolve(reading);
    // An overlap has two instants for one reading, and this one may be either of them.
    EXPECT_TRUE(resolution.earlier == instant || resolution.later == instant);
    // Only a unique reading must lead straight back; in an overlap the default choice would return
    // the earlier instant even for the later one.
    if (resolution.kind == LocalTimeKind::unique) {
      EXPECT_EQ(location->toInstant(reading), instant);
    }
  }
}

TEST(TimeZoneLocationTest, TransitionListLocation) {
  const TimeZone summer{hours{1}, true, "S"};
  const TimeZone winter{hours{0}, false, "W"};
  // The third argument gives, for each change, the index of the zone that starts there.
  const auto location = TimeZoneLocation::fromTransitions(
      "Test", {utc(2026, 3, 1), utc(2026, 10, 1)}, {0, 1}, {summer, winter});
  // Before any transition the first standard zone holds.
  EXPECT_EQ(location->zoneAt(utc(2025, 1, 1)), winter);
  // A change belongs to the period it starts; the old zone holds up to the moment before.
  EXPECT_EQ(location->zoneAt(utc(2026, 3, 1)), summer);
  EXPECT_EQ(location->zoneAt(utc(2026, 9, 30, 23, 59)), summer);
  EXPECT_EQ(location->zoneAt(utc(2027, 1, 1)), winter);
  // At midnight UTC the clock jumps from 00:00 to 01:00, so 00:30 is skipped. On 1 October it
  // falls from 01:00 to 00:00, and 00:30 comes twice.
  EXPECT_EQ(location->resolve(local(2026, 3, 1, 0, 30)).kind, LocalTimeKind::nonexistent);
  EXPECT_EQ(location->resolve(local(2026, 10, 1, 0, 30)).kind, LocalTimeKind::ambiguous);

  // Refused input, in order: no zone at all, a change without an index, an index past the last
  // zone, and changes out of time order. Each would otherwise leave a lookup with no zone or the
  // wrong one.
  EXPECT_THROW(TimeZoneLocation::fromTransitions("x", {}, {}, {}), std::invalid_argument);
  EXPECT_THROW(TimeZoneLocation::fromTransitions("x", {utc(2026, 1, 1)}, {}, {winter}),
               std::invalid_argument);
  EXPECT_THROW(TimeZoneLocation::fromTransitions("x", {utc(2026, 1, 1)}, {3}, {winter}),
               std::invalid_argument);
  EXPECT_THROW(
      TimeZoneLocation::fromTransitions("x", {utc(2026, 2, 1), utc(2026, 1, 1)}, {0, 0}, {winter}),
      std::invalid_argument);
}

// A zone's rule after its last listed change. Its changes can fall outside the calendar year of
// the instant asked about: east of UTC, a change early on the 1st of January happens in the
// previous UTC year.
TEST(TimeZoneLocationTest, RulePeriodsHoldTheirInstantAtEveryTurnOfTheYear) {
  // POSIX offsets count west as positive, so `-10:03` is east of UTC. Day 0 is 1 January and the
  // time defaults to 02:00. In the second rule, J365/167 means 167 hours into 31 December, which
  // is 23:00 on 6 January, and J1/-167 is 01:00 on 25 December of the year before.
  const struct {
    const char* rule;
    const char* note;
  } rules[] = {
      {"<+1003>-10:03<+11>-11,0,0", "both changes at 02:00 on the 1st of January, east of UTC"},
      {"<-10>10<-09>9,J365/167,J1/-167", "rule times a week either side of the year"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "an ordinary rule"},
  };
  for (const auto& r : rules) {
    SCOPED_TRACE(r.note);
    const auto rule = detail::PosixZoneRule::parse(r.rule);
    // Stops here on a rule that did not parse, since the checks below dereference it.
    ASSERT_TRUE(rule.has_value());
    for (const auto day :
         {date::sys_days{date::year{2026} / 12 / 31}, date::sys_days{date::year{2027} / 1 / 1},
          date::sys_days{date::year{2026} / 6 / 15}, date::sys_days{date::year{2026} / 1 / 20},
          date::sys_days{date::year{2026} / 12 / 10}}) {
      // Hours 15 and 16 sit around the first rule's changes: 02:00 on 1 January is 15:00 UTC the
      // day before at +11, and 15:57 at +10:03.
      for (const auto hour : {0, 12, 15, 16, 23}) {
        const date::sys_seconds instant = day + std::chrono::hours{hour};
        const auto period = rule->periodAt(instant);
        // Periods are half-open: `begin` belongs to the period, `end` to the next one.
        EXPECT_LE(period.begin, instant) << date::format("%F %T", instant);
        EXPECT_LT(instant, period.end) << date::format("%F %T", instant);
        // Its neighbours meet it without gap or overlap.
        EXPECT_EQ(rule->periodAt(period.end).begin, period.end);
        // One second before `begin` must fall in the previous period, whose end is this very
        // `begin`.
        EXPECT_EQ(rule->periodAt(period.begin - std::chrono::seconds{1}).end, period.begin);
      }
    }
  }
}

TEST(TimeZoneLocationTest, ZoneFileCountsBeyondItsSizeAreRefusedBeforeAllocating) {
  // A version 2 file whose 64-bit header claims 4 billion transitions it does not hold.
  const auto header = [](std::uint32_t timecnt) {
    // Magic, version and 15 reserved bytes make 20, and six counts of four bytes fill the 44-byte
    // header. The counts are written high byte first, with the transitions fourth, then one zone
    // type and four abbreviation characters.
    std::string h = std::string("TZif2") + std::string(15, '\0');
    for (std::uint32_t count : {0u, 0u, 0u, timecnt, 1u, 4u})
      for (int shift : {24, 16, 8, 0}) h += static_cast<char>((count >> shift) & 0xff);
    return h;
  };
  // The old 32-bit block must be whole, because the reader has to skip it to reach the 64-bit
  // header: 6 bytes for the one type and 4 for its abbreviation.
  const std::string v1 = header(0) + std::string(6 + 4, '\0');
  // Each 64-bit transition takes 8 bytes for its time and 1 for its type index, so this count asks
  // for over 38 GB. It has to be checked against the bytes that remain.
  EXPECT_THROW(TimeZoneLocation::fromZoneFile("x", v1 + header(0xfffffff0u)),
               std::invalid_argument);
  // The same file holding what it claims reads.
  const std::string type = std::string(4, '\0') + '\0' + '\0';
  // One type at offset 0, its abbreviation and the closing rule between newlines. The length 4 is
  // given because the string would otherwise stop before the nul that ends the abbreviation.
  EXPECT_NO_THROW(TimeZoneLocation::fromZoneFile(
      "x", v1 + header(0) + type + std::string("UTC\0", 4) + "\nUTC0\n"));
}

class DeviceZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied at once, as a later `setenv` may invalidate the pointer `getenv` gave.
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
  }
  // Empty when TZ was not set at all, so that it is removed again instead of being left behind as
  // an empty value.
  std::optional<std::string> saved_;
};

TEST_F(DeviceZoneTest, TzVariableNamingAKnownZoneWins) {
  ::setenv("TZ", "Asia/Tokyo", 1);
  EXPECT_EQ(WorldMap::deviceZoneName(), "Asia/Tokyo");
  ::setenv("TZ", ":Europe/Paris", 1);
  // POSIX allows a colon before the name; it is not part of the zone's name.
  EXPECT_EQ(WorldMap::deviceZoneName(), "Europe/Paris");
  // A name the database lacks falls through to the system setting, which is a known zone.
  ::setenv("TZ", "Nowhere/Nothing", 1);
  const auto fallback = WorldMap::deviceZoneName();
  // The system may name no zone at all, so `nullopt` passes; only a name that is given has to be a
  // known one.
  if (fallback) {
    EXPECT_TRUE(WorldMap::contains(*fallback));
  }
}

// The program has one reader of the device's zone: the zone location and the zone watcher agree
// on every form TZ takes, a zoneinfo path included.
TEST_F(DeviceZoneTest, WorldMapAndTheDeviceZoneReaderAgree) {
  for (const char* tz : {"Asia/Tokyo", ":Europe/Paris", "/usr/share/zoneinfo/Asia/Tokyo",
                         ":/usr/share/zoneinfo/America/New_York", "Asia/Calcutta"}) {
    SCOPED_TRACE(tz);
    ::setenv("TZ", tz, 1);
    const auto name = WorldMap::deviceZoneName();
    // Both checks below dereference the name, so a missing one ends the test here.
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, LocalTimezone::getTimeZone().id());
    EXPECT_EQ(WorldMap::localLocation()->name(), *name);
  }
  ::setenv("TZ", "/usr/share/zoneinfo/Asia/Tokyo", 1);
  // Pins the result itself: the comparison above would also hold if both readers returned the same
  // wrong name for a path.
  EXPECT_EQ(WorldMap::deviceZoneName(), "Asia/Tokyo");
}

}  // namespace
}  // namespace meridale
