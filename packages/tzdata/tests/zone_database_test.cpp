#include <chrono>
#include <stdexcept>
#include <string>

#include <date/date.h>
#include <gtest/gtest.h>

#include <core/time/time_zone_location.h>
#include <core/time/world_map.h>
#include <tzdata/zone_database.h>

namespace meridale {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

TimePoint utc(date::year_month_day day, hours hour = hours{12}) {
  return TimePoint{date::sys_days{day} + hour};
}

// The built-in release alone, whatever the machine has installed.
class ZoneDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { useSystemFolder(""); }
  void TearDown() override { useSystemFolder(""); }
  static void useSystemFolder(const std::string& folder) {
    ZoneDatabase::setSystemFolder(folder);
    WorldMap::followRules();
  }
};

// Changing the release is a deliberate step: regenerate, then update these facts, taken from
// Debian's tzdata of the same release (zdump -v with TZDIR at its unpacked zoneinfo).
TEST_F(ZoneDatabaseTest, PinsOneRelease) {
  EXPECT_EQ(ZoneDatabase::release(), "2026f");
  EXPECT_EQ(ZoneDatabase::builtInRelease(), "2026f");
  EXPECT_FALSE(ZoneDatabase::usesSystemFiles());
  EXPECT_EQ(ZoneDatabase::names().size(), 597u);
  struct Case {
    const char* zone;
    date::year_month_day day;
    minutes offset;
    const char* abbreviation;
  };
  const Case cases[] = {
      // Rules that changed in 2026: Morocco ends its permanent +01; Alberta, the Northwest
      // Territories, Manitoba and British Columbia keep daylight time all year; Cuba too.
      {"Africa/Casablanca", date::year{2026} / 12 / 11, hours{0}, "+00"},
      {"Africa/El_Aaiun", date::year{2026} / 12 / 11, hours{0}, "+00"},
      {"America/Edmonton", date::year{2026} / 12 / 11, hours{-6}, "CST"},
      {"America/Inuvik", date::year{2026} / 12 / 11, hours{-6}, "CST"},
      {"America/Yellowknife", date::year{2026} / 12 / 11, hours{-6}, "CST"},
      {"America/Winnipeg", date::year{2026} / 12 / 11, hours{-5}, "EST"},
      {"America/Havana", date::year{2026} / 12 / 11, hours{-4}, "CDT"},
      {"America/Vancouver", date::year{2027} / 1 / 15, hours{-7}, "MST"},
      {"America/Vancouver", date::year{2026} / 1 / 15, hours{-8}, "PST"},
  };
  for (const Case& c : cases) {
    const TimeZone zone = WorldMap::getLocation(c.zone)->zoneAt(utc(c.day));
    EXPECT_EQ(std::chrono::duration_cast<minutes>(zone.offset), c.offset) << c.zone;
    EXPECT_EQ(zone.abbreviation, c.abbreviation) << c.zone;
  }
}

TEST_F(ZoneDatabaseTest, NamesZonesAndLinks) {
  EXPECT_TRUE(std::is_sorted(ZoneDatabase::names().begin(), ZoneDatabase::names().end()));
  struct Case {
    const char* name;
    std::optional<std::string> zone;
  };
  for (const Case& c : {Case{"Europe/Berlin", "Europe/Berlin"},
                        Case{"US/Eastern", "America/New_York"}, Case{"Europe/Kiev", "Europe/Kyiv"},
                        Case{"Europe/Amsterdam", "Europe/Amsterdam"},  // its own zone with backzone
                        Case{"EST5EDT", "EST5EDT"},  // kept as a zone, as Debian does
                        Case{"Factory", std::nullopt}, Case{"localtime", std::nullopt},
                        Case{"europe/berlin", std::nullopt}, Case{"", std::nullopt},
                        Case{"../version", std::nullopt}}) {
    EXPECT_EQ(ZoneDatabase::zoneOf(c.name), c.zone) << c.name;
    EXPECT_EQ(ZoneDatabase::contains(c.name), c.zone.has_value()) << c.name;
    EXPECT_EQ(ZoneDatabase::zoneFile(c.name).has_value(), c.zone.has_value()) << c.name;
  }
  EXPECT_EQ(ZoneDatabase::zoneFile("US/Eastern"), ZoneDatabase::zoneFile("America/New_York"));
}

TEST_F(ZoneDatabaseTest, EveryNameIsALocationOfTheWorldMap) {
  const auto& locations = WorldMap::locations();
  EXPECT_EQ(locations.size(), ZoneDatabase::names().size());
  for (const std::string& name : ZoneDatabase::names()) {
    const auto location = WorldMap::findLocation(name);
    ASSERT_NE(location, nullptr) << name;
    EXPECT_EQ(location->name(), name);
  }
}

// The files list transitions through 2037; later instants follow each file's closing rule.
TEST_F(ZoneDatabaseTest, ReadsZoneFiles) {
  struct Case {
    const char* zone;
    TimePoint at;
    minutes offset;
    const char* abbreviation;
    bool isDst;
  };
  const Case cases[] = {
      {"America/New_York", utc(date::year{2026} / 7 / 1), hours{-4}, "EDT", true},
      {"America/New_York", utc(date::year{2040} / 7 / 1), hours{-4}, "EDT", true},
      {"America/New_York", utc(date::year{2040} / 1 / 1), hours{-5}, "EST", false},
      {"Australia/Sydney", utc(date::year{2050} / 1 / 1), hours{11}, "AEDT", true},
      {"Asia/Kolkata", utc(date::year{2026} / 7 / 1), hours{5} + minutes{30}, "IST", false},
      {"Asia/Kolkata", utc(date::year{2100} / 7 / 1), hours{5} + minutes{30}, "IST", false},
      // Local mean time before the first transition.
      {"Europe/Amsterdam", utc(date::year{1800} / 1 / 1), minutes{19}, "LMT", false},
      // Irish winter time is the database's negative daylight saving.
      {"Europe/Dublin", utc(date::year{2026} / 1 / 15), hours{0}, "GMT", true},
  };
  for (const Case& c : cases) {
    const TimeZone zone = WorldMap::getLocation(c.zone)->zoneAt(c.at);
    EXPECT_EQ(std::chrono::duration_cast<minutes>(zone.offset), c.offset) << c.zone;
    EXPECT_EQ(zone.abbreviation, c.abbreviation) << c.zone;
    EXPECT_EQ(zone.isDst, c.isDst) << c.zone;
  }
  // The closing rule also gives the transitions after the file's last one.
  const auto next =
      WorldMap::getLocation("America/New_York")->nextTransition(utc(date::year{2040} / 1 / 1));
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(*next, TimePoint{date::sys_days{date::year{2040} / 3 / 11} + hours{7}});
}

TEST_F(ZoneDatabaseTest, RejectsDataThatIsNoZoneFile) {
  const std::string berlin = *ZoneDatabase::zoneFile("Europe/Berlin");
  std::string version1 = berlin;
  version1[4] = '\0';
  std::string noRule = berlin.substr(0, berlin.rfind('\n', berlin.size() - 2));
  for (const std::string& data :
       {std::string(), std::string("TZif"), std::string("not a zone file at all"),
        berlin.substr(0, 60), berlin.substr(0, berlin.size() / 2), version1, noRule}) {
    EXPECT_THROW(TimeZoneLocation::fromZoneFile("Broken", data), std::invalid_argument)
        << data.size();
  }
  EXPECT_NO_THROW(TimeZoneLocation::fromZoneFile("Europe/Berlin", berlin));
}

}  // namespace
}  // namespace meridale
