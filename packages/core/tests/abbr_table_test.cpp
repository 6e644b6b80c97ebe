/*
 * Pins the built-in abbreviation table: its key order and counts, the spelling of its labels, some
 * chosen entries and the way through JSON. Apart from the test of chosen entries, the tests walk
 * the whole table, so an added entry is checked without being named here. Adding or removing one
 * also means updating the fixed counts in the first test.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "core/resources/abbr_utc_offsets.h"

namespace meridale {
namespace {

TEST(AbbrTableTest, KeysAndEntriesInTableOrder) {
  const auto& table = abbrUtcOffsets();
  const auto keys = table.keys();
  ASSERT_EQ(keys.size(), 192u);
  EXPECT_EQ((std::vector<std::string>(keys.begin(), keys.begin() + 3)),
            (std::vector<std::string>{"ACDT", "ACST", "ACT"}));
  EXPECT_EQ((std::vector<std::string>(keys.end() - 3, keys.end())),
            (std::vector<std::string>{"WST", "YAKT", "YEKT"}));
  // The order is the table's own, not alphabetical.
  auto before = [&](const char* a, const char* b) {
    return std::find(keys.begin(), keys.end(), a) < std::find(keys.begin(), keys.end(), b);
  };
  // Each pair puts first the key that would come second by letters, so a sorted table fails them
  // all.
  for (auto [a, b] : {std::pair{"BNT", "BIOT"},
                      {"HDT", "HAEC"},
                      {"HST", "HKT"},
                      {"MET", "MEST"},
                      {"PHT", "PHST"},
                      {"THA", "TFT"},
                      {"TRT", "TOT"},
                      {"WITA", "WGST"},
                      {"CHOT", "CHOST"}})
    EXPECT_TRUE(before(a, b)) << a << " before " << b;

  std::size_t entries = 0;
  std::set<std::string> multi;
  for (const auto& [key, list] : table) {
    entries += list.size();
    if (list.size() > 1) multi.insert(key + ":" + std::to_string(list.size()));
    for (const auto& entry : list) {
      EXPECT_EQ(entry->abbr(), key);
      EXPECT_GE(entry->offsetMinutes(), -720);
      EXPECT_LE(entry->offsetMinutes(), 840);
      // abs comes first because % keeps the sign: -210 % 60 is -30, while 210 % 60 is 30.
      const auto minutePart = std::abs(entry->offsetMinutes()) % 60;
      EXPECT_TRUE(minutePart == 0 || minutePart == 30 || minutePart == 45) << key;
    }
  }
  // The counts hang together: nine keys have one extra entry and three have two, so 192 + 9 + 6 =
  // 207.
  EXPECT_EQ(entries, 207u);
  EXPECT_EQ(multi, (std::set<std::string>{"ACT:2", "AMT:2", "AST:2", "BST:3", "CDT:2", "CST:3",
                                          "ECT:2", "GST:2", "IST:3", "LHST:2", "MST:2", "SST:2"}));
}

TEST(AbbrTableTest, LabelsFollowTheLabelRule) {
  // West of UTC a true minus sign, zero as "UTC±00", minutes only when not a whole hour.
  for (const auto& [key, list] : abbrUtcOffsets()) {
    for (const auto& entry : list) {
      const auto m = entry->offsetMinutes();
      std::string expected;
      if (m == 0) {
        expected = "UTC\u00b100";
      } else {
        char buffer[32];
        const auto a = std::abs(m);
        std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(a / 60));
        expected = std::string("UTC") + (m > 0 ? "+" : "\u2212") + buffer;
        // This one entry is written "UTC+08:00" in the table although it is a whole hour, so it is
        // exempt from the rule.
        if (a % 60 != 0 || entry->name() == "ASEAN Common Time (proposed)") {
          std::snprintf(buffer, sizeof buffer, ":%02lld", static_cast<long long>(a % 60));
          expected += buffer;
        }
      }
      EXPECT_EQ(entry->utcOffset(), expected) << key << " " << entry->name();
    }
  }
}

TEST(AbbrTableTest, TellingEntries) {
  const auto& table = abbrUtcOffsets();
  const auto& act = table.at("ACT");
  EXPECT_EQ(*act[0], AbbrUTCOffset("ACT", "Acre Time", "UTC\u221205", -300));
  EXPECT_EQ(*act[1], AbbrUTCOffset("ACT", "ASEAN Common Time (proposed)", "UTC+08:00", 480));
  const auto& ist = table.at("IST");
  ASSERT_EQ(ist.size(), 3u);
  EXPECT_EQ(ist[0]->name(), "Indian Standard Time");
  EXPECT_EQ(ist[1]->name(), "Irish Standard Time");
  EXPECT_EQ(ist[2]->name(), "Israel Standard Time");
  EXPECT_EQ(table.at("ACWST")[0]->utcOffset(), "UTC+08:45");
  EXPECT_EQ(table.at("HST")[0]->name(), "Hawaii\u2013Aleutian Standard Time");
  EXPECT_EQ(table.at("NDT")[0]->utcOffset(), "UTC\u221202:30");
  // Keys are matched with their case; the search has to fold "ist" to "IST" before it looks here.
  EXPECT_FALSE(table.contains("ist"));

  // The GMT list holds the shared entry itself.
  ASSERT_EQ(table.at("GMT").size(), 1u);
  // Compares pointers, so an equal copy in the table would fail.
  EXPECT_EQ(table.at("GMT")[0].get(), gmtOffsetFromUTC().get());
  EXPECT_EQ(*gmtOffsetFromUTC(), AbbrUTCOffset("GMT", "Greenwich Mean Time", "UTC\u00b100", 0));
  EXPECT_EQ(gmtOffsetFromUTC()->offset().count(), 0);
  for (const char* key : {"UTC", "WET", "AZOST", "EGST"}) {
    EXPECT_EQ(table.at(key)[0]->offsetMinutes(), 0) << key;
    EXPECT_EQ(table.at(key)[0]->utcOffset(), "UTC\u00b100") << key;
  }
}

// The names are shown as they stand on the result tiles: no reference marks such as "[8]" or
// " [9]" left over from where the table was gathered, and no stray spaces.
TEST(AbbrTableTest, NamesCarryNoFootnoteMarks) {
  // Blanks are allowed inside the brackets, so "[ 9 ]" is caught as well as "[8]".
  const std::regex mark(R"(\[\s*\d+\s*\])");
  for (const auto& [key, list] : abbrUtcOffsets()) {
    for (const auto& entry : list) {
      const std::string& name = entry->name();
      EXPECT_FALSE(std::regex_search(name, mark)) << key << ": " << name;
      // Stops the test here, because front() and back() are undefined on an empty string.
      ASSERT_FALSE(name.empty()) << key;
      EXPECT_NE(name.front(), ' ') << key << ": " << name;
      EXPECT_NE(name.back(), ' ') << key << ": " << name;
    }
  }
}

TEST(AbbrTableTest, EveryEntryRoundTripsThroughJson) {
  for (const auto& [key, list] : abbrUtcOffsets()) {
    for (const auto& entry : list) {
      // Goes through the dumped text and a new parse, so the written form is tested and not just
      // the Json object in memory.
      const auto back = AbbrUTCOffset::fromJson(Json::parse(entry->toJson().dump()));
      EXPECT_EQ(back, *entry);
      EXPECT_EQ(back.offset(), entry->offset());
    }
  }
}

}  // namespace
}  // namespace meridale
