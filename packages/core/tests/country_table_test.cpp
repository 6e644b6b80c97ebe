/*
 * Pins the built-in country table: row order, ids, centres, continents, names and zones, and
 * compares its zones with the zone.tab resource of the built-in zone database. The tests read one
 * shared table through countries(), which returns the same object on each call, and most look rows
 * up by code with row(). Because the lists inside the rows can be modified, a test that changes
 * one has to put it back before it ends. The last test covers how rows and their copies share
 * lists that are read on first use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include <date/date.h>
#include <QFile>

#include "core/resources/countries.h"
#include "core/time/world_map.h"

namespace meridale {
namespace {

// Linear search that returns a pointer into the shared table, or null for a code without a row.
// Most callers dereference the result directly, so the codes they use must exist in the table.
const Country* row(const std::string& code) {
  for (const auto& country : countries())
    if (country.code() == code) return &country;
  return nullptr;
}

TEST(CountryTableTest, RowsInTableOrder) {
  const auto& table = countries();
  ASSERT_EQ(table.size(), 247u);
  EXPECT_EQ(table.front(), *row("AD"));
  EXPECT_EQ(table.front().name(), "Andorra");
  EXPECT_EQ(table.front().id(), 3041565);
  EXPECT_EQ(table.back().code(), "ZW");
  EXPECT_EQ(table.back().name(), "Zimbabwe");
  EXPECT_EQ(table.back().id(), 878675);
  EXPECT_EQ(table[193].code(), "SD");
  EXPECT_EQ(table[194].code(), "SS");
  EXPECT_EQ(table[194].name(), "South Sudan");
  EXPECT_EQ(table[195].code(), "SE");
  // Codes ascend except around SS, which stands between SD and SE although "SE" sorts before "SS".
  // Both pairs that touch SS are skipped, and its place is fixed by the index checks above.
  for (std::size_t i = 1; i < table.size(); ++i) {
    if (table[i].code() == "SS" || table[i - 1].code() == "SS") continue;
    EXPECT_LT(table[i - 1].code(), table[i].code());
  }
  EXPECT_EQ(row("BV"), nullptr);
  EXPECT_EQ(row("HM"), nullptr);
}

TEST(CountryTableTest, ContinentsOfRows) {
  std::map<std::string, int> perContinent;
  for (const auto& country : countries()) {
    ASSERT_TRUE(country.continent()) << country.code();
    // Looks the continent up again by its own code, so the id and name in the row must agree with
    // the fixed continent as well.
    EXPECT_EQ(country.continent(), Country::continentFromJson(country.continent()->code()));
    ++perContinent[country.continent()->code()];
  }
  // The counts add up to 58 + 52 + 51 + 41 + 28 + 14 + 3 = 247, the number of rows, so a country
  // moved to another continent changes two of them.
  EXPECT_EQ(
      perContinent,
      (std::map<std::string, int>{
          {"AF", 58}, {"EU", 52}, {"AS", 51}, {"NA", 41}, {"OC", 28}, {"SA", 14}, {"AN", 3}}));
  const std::pair<const char*, const char*> cases[] = {
      {"RU", "EU"}, {"CY", "EU"}, {"TR", "AS"}, {"GE", "AS"}, {"AM", "AS"},
      {"AZ", "AS"}, {"GS", "AN"}, {"TF", "AN"}, {"TL", "OC"}, {"CX", "OC"},
      {"UM", "OC"}, {"GF", "SA"}, {"FK", "SA"}, {"LB", "AS"}};
  for (const auto& [code, continent] : cases)
    EXPECT_EQ(row(code)->continent()->code(), continent) << code;
}

TEST(CountryTableTest, IdsAndCentresOfTellingRows) {
  struct Case {
    const char* code;
    std::int64_t id;
    double latitude, longitude;
  };
  const Case cases[] = {
      {"AD", 3041565, 42.55, 1.58333},       {"AQ", 6697173, -82.67628, 8.78906},
      {"CA", 6251999, 60.10867, -113.64258}, {"GB", 2635167, 54.75844, -2.69531},
      {"JP", 1861060, 35.68536, 139.75309},  {"LB", 272103, 33.83333, 35.83333},
      {"RU", 2017370, 60.0, 100.0},          {"SS", 7909807, 7.5, 30.0},
      {"US", 6252001, 39.76, -98.5},         {"ZW", 878675, -19.0, 29.75},
  };
  for (const auto& c : cases) {
    const Country* country = row(c.code);
    EXPECT_EQ(country->id(), c.id) << c.code;
    // Compared exactly, without a tolerance: the table must hold the same double that the literal
    // here gives.
    EXPECT_EQ(*country->latitude(), c.latitude) << c.code;
    EXPECT_EQ(*country->longitude(), c.longitude) << c.code;
  }
  // Collects every id above 6000000, so the comparison fails both when one of these ids changes
  // and when another row gains such a large id.
  std::map<std::string, std::int64_t> large;
  for (const auto& country : countries())
    if (country.id() > 6000000) large[country.code()] = country.id();
  EXPECT_EQ(large, (std::map<std::string, std::int64_t>{{"CA", 6251999},
                                                        {"US", 6252001},
                                                        {"PS", 6254930},
                                                        {"RS", 6290252},
                                                        {"AQ", 6697173},
                                                        {"SX", 7609695},
                                                        {"CW", 7626836},
                                                        {"BQ", 7626844},
                                                        {"SS", 7909807}}));
}

TEST(CountryTableTest, EveryRowIsComplete) {
  std::set<std::int64_t> ids;
  for (const auto& country : countries()) {
    SCOPED_TRACE(country.code());
    // insert() reports false in second when the id is already there, which exposes a duplicate.
    EXPECT_TRUE(ids.insert(country.id()).second);
    // Has to be an ASSERT, because the next lines dereference both optionals.
    ASSERT_TRUE(country.latitude() && country.longitude());
    EXPECT_LE(std::abs(*country.latitude()), 90.0);
    EXPECT_LE(std::abs(*country.longitude()), 180.0);
    EXPECT_FALSE(country.timezones().empty());
    const auto& names = country.alternateNames();
    EXPECT_GE(names.size(), 70u);
    // A set drops repeats, so equal sizes mean that no alternate name occurs twice in the row.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const auto& name : names) {
      // An ASSERT again, since front() and back() are undefined on an empty string.
      ASSERT_FALSE(name.empty());
      EXPECT_NE(name.front(), ' ');
      EXPECT_NE(name.back(), ' ');
      EXPECT_EQ(name.find_first_of(",;\"\\"), std::string::npos) << name;
    }
    // Where the name has a comma, its alternate form has a space instead.
    std::string plain = country.name();
    // Only the comma is replaced, and a space that follows it stays, so "A, B" turns into "A  B"
    // with two spaces. The BQ check after the loop looks for just such a double space.
    std::replace(plain.begin(), plain.end(), ',', ' ');
    EXPECT_NE(std::find(names.begin(), names.end(), plain), names.end());
    // Goes through text rather than passing the Json object on, so the coordinates must also
    // survive being printed and parsed.
    EXPECT_EQ(Country::fromJson(Json::parse(country.toJson().dump())), country);
  }
  const auto& bq = row("BQ")->alternateNames();
  EXPECT_NE(std::find(bq.begin(), bq.end(), "Bonaire  Saint Eustatius and Saba"), bq.end());
}

TEST(CountryTableTest, ZonesOfRows) {
  EXPECT_EQ(row("LB")->timezones(), Country::StringList{"Asia/Beirut"});
  const std::pair<const char*, const char*> first[] = {
      {"US", "America/Adak"},        {"CA", "America/Vancouver"}, {"RU", "Europe/Kaliningrad"},
      {"CN", "Asia/Urumqi"},         {"ES", "Atlantic/Canary"},   {"PT", "Atlantic/Azores"},
      {"AU", "Australia/Perth"},     {"BR", "America/Eirunepe"},  {"AX", "Europe/Mariehamn"},
      {"SJ", "Arctic/Longyearbyen"}, {"SS", "Africa/Juba"},       {"ZW", "Africa/Harare"}};
  for (const auto& [code, zone] : first) EXPECT_EQ(row(code)->timezones().front(), zone) << code;
  // Ordered by the January offset, when the southern states observe summer time: Brisbane at +10
  // comes before Adelaide, which is then at +10:30, and Sydney at +11 comes last.
  EXPECT_EQ(
      row("AU")->timezones(),
      (Country::StringList{"Australia/Perth", "Australia/Eucla", "Australia/Darwin",
                           "Australia/Brisbane", "Australia/Lindeman", "Australia/Adelaide",
                           "Australia/Broken_Hill", "Antarctica/Macquarie", "Australia/Hobart",
                           "Australia/Lord_Howe", "Australia/Melbourne", "Australia/Sydney"}));
  std::map<std::size_t, int> sizes;
  for (const auto& country : countries()) ++sizes[country.timezones().size()];
  // Maps a list length to the number of rows with that length. The rows add up to 247, and length
  // times rows adds up to 418, the zone count expected from zone.tab below.
  EXPECT_EQ(sizes, (std::map<std::size_t, int>{{1, 216},
                                               {2, 14},
                                               {3, 5},
                                               {4, 3},
                                               {7, 1},
                                               {10, 1},
                                               {12, 3},
                                               {16, 1},
                                               {23, 1},
                                               {26, 1},
                                               {29, 1}}));
}

// The table follows the built-in zone database's zone.tab: same zones per code, ordered by the
// offset each observed in January 2025, ties in code-point order.
TEST(CountryTableTest, MatchesBuiltInZoneTab) {
  // The ":/" prefix addresses a Qt resource built into the binary, so the test doesn't depend on
  // zone files installed on the machine.
  QFile resource(":/meridale/tzdata/zone.tab");
  ASSERT_TRUE(resource.open(QIODevice::ReadOnly)) << "the zone database's zone.tab is missing";
  std::istringstream file(resource.readAll().toStdString());
  std::map<std::string, std::set<std::string>> zoneTab;
  std::size_t total = 0;
  for (std::string line; std::getline(file, line);) {
    // Blank lines and comment lines carry no zone and must not enter the total.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string code, coordinates, zone;
    std::getline(fields, code, '\t');
    // The columns are separated by tabs. The coordinates are read only to step over them, and
    // reading the zone up to the next tab leaves out the optional comment column.
    std::getline(fields, coordinates, '\t');
    std::getline(fields, zone, '\t');
    zoneTab[code].insert(zone);
    ++total;
  }
  EXPECT_EQ(total, 418u);
  EXPECT_EQ(zoneTab.size(), 247u);
  // Names that newer tz data has renamed or merged away. Finding one would mean that the resource
  // comes from an older release.
  for (const char* gone : {"Europe/Kiev", "Pacific/Enderbury", "America/Nipigon"})
    for (const auto& [code, zones] : zoneTab) EXPECT_EQ(zones.count(gone), 0u) << gone;

  using namespace std::chrono;
  // Noon UTC on 15 January 2025. sys_days counts whole days, and adding the hours gives a finer
  // time point that TimePoint can be built from.
  const auto january = date::sys_days{date::year{2025} / 1 / 15} + hours{12};
  for (const auto& country : countries()) {
    SCOPED_TRACE(country.code());
    const auto& zones = country.timezones();
    // Compared as sets, so order is left to the loop below. A code missing from zone.tab makes
    // operator[] add an empty set, which then shows up as a mismatch.
    EXPECT_EQ(std::set<std::string>(zones.begin(), zones.end()), zoneTab[country.code()]);
    for (std::size_t i = 1; i < zones.size(); ++i) {
      const auto before = WorldMap::getLocation(zones[i - 1])->offsetAt(TimePoint{january});
      const auto after = WorldMap::getLocation(zones[i])->offsetAt(TimePoint{january});
      // Offset first, then name. Both comparisons are strict, so a zone listed twice fails here,
      // although the set comparison above would hide it.
      EXPECT_TRUE(before < after || (before == after && zones[i - 1] < zones[i]))
          << zones[i - 1] << " before " << zones[i];
    }
  }
}

TEST(CountryTableTest, OneSharedListForEveryReader) {
  const auto& first = countries();
  const auto& second = countries();
  EXPECT_EQ(&first, &second);
  const Country* us = row("US");
  // Copies the strings, not the pointer, because the next steps change the shared list and the
  // last line needs the old contents.
  const auto saved = *us->timezonesList();
  // Taken before the erase and holding the same list, so it must see the change too.
  const Country held = us->copyWith();
  us->timezonesList()->erase(us->timezonesList()->begin());
  // Subtracting the table's start from the row pointer gives the row's index, and the row is then
  // reached through a fresh countries() call. EXPECT rather than ASSERT matters here: after a
  // mismatch the test still runs on to the line that restores the table.
  EXPECT_EQ(countries()[us - first.data()].timezones().front(), "Pacific/Honolulu");
  EXPECT_EQ(held.timezones().front(), "Pacific/Honolulu");
  *us->timezonesList() = saved;  // the table lives for the whole test run
}

// A row's texts are read on first use; copies taken before that read the very same lists.
TEST(CountryTableTest, CopiesTakenBeforeFirstUseShareTheListsRead) {
  const auto& table = countries();
  const Country& last = table.back();
  // Both copies are made before this test touches a list of the row. Moving a list accessor above
  // them would read the texts first and leave the case in the test's title unchecked.
  const Country copy = last;
  const Country moved = last.copyWith(1.0, 2.0);
  // Pointer equality: a copy that read the texts for itself would have equal contents but a
  // different list.
  EXPECT_EQ(copy.alternateNamesList(), last.alternateNamesList());
  EXPECT_EQ(moved.timezonesList(), last.timezonesList());
  EXPECT_EQ(moved.alternateNames().size(), last.alternateNames().size());
  EXPECT_FALSE(last.timezones().empty());
  EXPECT_EQ(copy, last);
}

}  // namespace
}  // namespace meridale
