/*
 * Pins the contents of the three zone tables and the behaviour of the functions that map,
 * canonicalize, check and decode zone names. The table tests read rows directly, mostly through a
 * local lookup, so a failure there points at the data. The later tests call the functions and fix
 * their fallbacks and their handling of bad input. Sizes and sample rows are exact, so a change to
 * the tables has to be matched here. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "local_timezone/windows_zones.h"
#include "local_timezone/zone_tables.h"

namespace meridale {
namespace {

// Scans linearly and compares keys exactly, so a lookup does not depend on the sort order that is
// itself under test.
std::optional<std::string> find(std::span<const ZoneTableRow> table, std::string_view key) {
  for (const auto& row : table)
    if (row.key == key) return std::string(row.value);
  return std::nullopt;
}

TEST(ZoneTablesTest, SizesAndShape) {
  EXPECT_EQ(windowsZoneKeyTable().size(), 139u);
  EXPECT_EQ(windowsZoneRegionTable().size(), 222u);
  EXPECT_EQ(timezoneLinkTable().size(), 257u);

  // Views into the row keys; a set keeps one entry for a zone or territory however many rows
  // repeat it.
  std::set<std::string_view> zones, territories;
  int zz = 0;
  for (const auto& row : windowsZoneRegionTable()) {
    const auto bar = row.key.find('|');
    // Has to stop the test: with npos, bar + 1 wraps to 0 and the whole key would count as a
    // territory.
    ASSERT_NE(bar, std::string_view::npos) << row.key;
    zones.insert(row.key.substr(0, bar));
    territories.insert(row.key.substr(bar + 1));
    // ZZ rows must map to a fixed offset, as "Arabian Standard Time|ZZ" does to "Etc/GMT-4".
    if (row.key.substr(bar + 1) == "ZZ") {
      ++zz;
      EXPECT_TRUE(row.value.starts_with("Etc/GMT+") || row.value.starts_with("Etc/GMT-"))
          << row.key;
    }
    // Only rows that differ from the key's own mapping.
    EXPECT_NE(find(windowsZoneKeyTable(), row.key.substr(0, bar)), std::string(row.value));
  }
  EXPECT_EQ(zones.size(), 47u);
  // ZZ is counted among these territories.
  EXPECT_EQ(territories.size(), 175u);
  EXPECT_EQ(zz, 19);

  for (auto table : {windowsZoneKeyTable(), windowsZoneRegionTable(), timezoneLinkTable()}) {
    // Keys are ordered by character code, so "UTC+12" comes before "UTC-11" because '+' is lower
    // than '-'.
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                               [](const auto& a, const auto& b) { return a.key < b.key; }));
  }
  // No link target may be a key itself. With A → B and B → C, a single lookup of A would stop at
  // the outdated B.
  for (const auto& row : timezoneLinkTable())
    EXPECT_FALSE(find(timezoneLinkTable(), row.value)) << row.key << " → " << row.value;
}

struct Row {
  std::span<const ZoneTableRow> (*table)();
  std::string key;
  // Empty means the table must have no row for the key.
  std::optional<std::string> value;
};

TEST(ZoneTablesTest, TellingRows) {
  // Etc names carry the opposite sign, so "UTC-11" maps to "Etc/GMT+11". The Windows tables keep
  // older names such as "Asia/Calcutta", which the link table then turns into "Asia/Kolkata".
  // "Eastern Standard Time|US" must be absent because its region row would only repeat the zone's
  // own mapping.
  const Row rows[] = {
      {windowsZoneKeyTable, "AUS Central Standard Time", "Australia/Darwin"},
      {windowsZoneKeyTable, "Central Standard Time (Mexico)", "America/Mexico_City"},
      {windowsZoneKeyTable, "Dateline Standard Time", "Etc/GMT+12"},
      {windowsZoneKeyTable, "FLE Standard Time", "Europe/Kiev"},
      {windowsZoneKeyTable, "India Standard Time", "Asia/Calcutta"},
      {windowsZoneKeyTable, "Russia Time Zone 10", "Asia/Srednekolymsk"},
      {windowsZoneKeyTable, "UTC", "Etc/UTC"},
      {windowsZoneKeyTable, "UTC-11", "Etc/GMT+11"},
      {windowsZoneKeyTable, "UTC+12", "Etc/GMT-12"},
      {windowsZoneKeyTable, "W. Europe Standard Time", "Europe/Berlin"},
      {windowsZoneKeyTable, "Yukon Standard Time", "America/Whitehorse"},
      {windowsZoneRegionTable, "Arab Standard Time|BH", "Asia/Bahrain"},
      {windowsZoneRegionTable, "Eastern Standard Time|CA", "America/Toronto"},
      {windowsZoneRegionTable, "GMT Standard Time|IE", "Europe/Dublin"},
      {windowsZoneRegionTable, "Romance Standard Time|BE", "Europe/Brussels"},
      {windowsZoneRegionTable, "Russian Standard Time|UA", "Europe/Simferopol"},
      {windowsZoneRegionTable, "SA Western Standard Time|PR", "America/Puerto_Rico"},
      {windowsZoneRegionTable, "Arabian Standard Time|ZZ", "Etc/GMT-4"},
      {windowsZoneRegionTable, "Eastern Standard Time|US", std::nullopt},
      {windowsZoneRegionTable, "W. Europe Standard Time|DE", std::nullopt},
      {timezoneLinkTable, "Asia/Calcutta", "Asia/Kolkata"},
      {timezoneLinkTable, "Europe/Kiev", "Europe/Kyiv"},
      {timezoneLinkTable, "America/Godthab", "America/Nuuk"},
      {timezoneLinkTable, "Asia/Bahrain", "Asia/Qatar"},
      {timezoneLinkTable, "Atlantic/Reykjavik", "Africa/Abidjan"},
      {timezoneLinkTable, "Europe/Amsterdam", "Europe/Brussels"},
      {timezoneLinkTable, "Europe/Copenhagen", "Europe/Berlin"},
      {timezoneLinkTable, "CET", "Europe/Brussels"},
      {timezoneLinkTable, "EST5EDT", "America/New_York"},
      {timezoneLinkTable, "GMT", "Etc/GMT"},
      {timezoneLinkTable, "UTC", "Etc/UTC"},
      {timezoneLinkTable, "Zulu", "Etc/UTC"},
      {timezoneLinkTable, "US/Pacific", "America/Los_Angeles"},
  };
  for (const auto& row : rows) EXPECT_EQ(find(row.table(), row.key), row.value) << row.key;
}

TEST(ZoneTablesTest, EveryOldCldrNameHasItsCurrentName) {
  for (auto table : {windowsZoneKeyTable(), windowsZoneRegionTable()}) {
    // Values from both Windows tables must pass the name check, so tightening that check can fail
    // here.
    for (const auto& row : table) EXPECT_TRUE(isPlausibleZoneName(row.value)) << row.value;
  }
  const std::pair<std::string, std::string> old[] = {
      {"Asia/Katmandu", "Asia/Kathmandu"},
      {"Asia/Rangoon", "Asia/Yangon"},
      {"America/Buenos_Aires", "America/Argentina/Buenos_Aires"},
      {"America/Indianapolis", "America/Indiana/Indianapolis"},
  };
  for (const auto& [name, current] : old) EXPECT_EQ(canonicalizeTimezoneId(name), current);
}

TEST(WindowsZonesTest, WindowsZoneToIana) {
  struct Case {
    std::string key;
    std::optional<std::string> region;
    std::optional<std::string> expected;
  };
  // A region row wins when there is one: CA gives Toronto. A region without a row, an empty one or
  // none at all falls back to the zone's own mapping. An unknown zone gives no result even with a
  // region, and zone names are case-sensitive.
  const Case cases[] = {
      {"Eastern Standard Time", "CA", "America/Toronto"},
      {"Eastern Standard Time", "US", "America/New_York"},
      {"Eastern Standard Time", std::nullopt, "America/New_York"},
      {"Eastern Standard Time", "", "America/New_York"},
      {"Eastern Standard Time", "244", "America/New_York"},
      {"Arab Standard Time", "BH", "Asia/Bahrain"},
      {"eastern standard time", std::nullopt, std::nullopt},
      {"Mars Standard Time", "CA", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windowsZoneToIana(c.key, c.region), c.expected)
        << c.key << "|" << c.region.value_or("<none>");
  }
}

TEST(WindowsZonesTest, CanonicalizeIsOneLookup) {
  EXPECT_EQ(canonicalizeTimezoneId("Asia/Calcutta"), "Asia/Kolkata");
  EXPECT_EQ(canonicalizeTimezoneId("Asia/Kolkata"), "Asia/Kolkata");
  // Names without a link, including unknown or wrongly cased ones, come back unchanged.
  EXPECT_EQ(canonicalizeTimezoneId("Mars/Olympus"), "Mars/Olympus");
  EXPECT_EQ(canonicalizeTimezoneId("asia/calcutta"), "asia/calcutta");
}

TEST(WindowsZonesTest, IsPlausibleZoneName) {
  for (const char* good : {"Etc/GMT+12", "Etc/GMT-4", "America/Port-au-Prince", "UTC",
                           "America/Argentina/Buenos_Aires", "Etc/GMT+0"})
    EXPECT_TRUE(isPlausibleZoneName(good)) << good;
  // Rejected are empty names, empty segments (also from a leading or trailing slash), dot
  // segments, spaces, non-ASCII letters, and a digit, underscore or '-' in first place.
  for (const char* bad : {"", "1abc", "America//Lima", "a/../b", "a/-b", "Asia/Ho Chi Minh",
                          "Europe/", "/Europe/Berlin", "_abc", "a/./b", "Europe/Zürich"})
    EXPECT_FALSE(isPlausibleZoneName(bad)) << bad;
}

TEST(WindowsZonesTest, DecodeUtf16) {
  auto decode = [](std::u16string units, std::size_t max) {
    // at() throws past the end, so a decoder that reads too far fails the test.
    return decodeUtf16([&](std::size_t i) { return static_cast<std::uint16_t>(units.at(i)); }, max);
  };
  using namespace std::string_literals;
  // The s suffix keeps the text after the embedded zero, giving 8 units of which only the first 3
  // are decoded.
  EXPECT_EQ(decode(u"UTC\0junk"s, 8), "UTC");
  EXPECT_EQ(decode(u"ABCD", 4), "ABCD");  // no zero: every unit is used, none read past
  EXPECT_EQ(decode(u"ABCD", 2), "AB");
  EXPECT_EQ(decode(u"\0ABC"s, 4), "");
  // The limit counts UTF-16 units: seven single ones plus a surrogate pair make 9.
  EXPECT_EQ(decode(u"Z\u00fcrich \U0001F30D", 9), "Z\u00fcrich \U0001F30D");
  // A lone high surrogate becomes U+FFFD and the 'b' after it survives.
  EXPECT_EQ(decode(std::u16string{u'a', char16_t(0xD800), u'b'}, 3), "a\uFFFDb");
}

}  // namespace
}  // namespace meridale
