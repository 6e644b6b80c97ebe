/*
 * Checks the table of abbreviation groups: its order, how labels and offsets are written, the
 * opening words and length of the descriptions, and whether the stated offsets agree with the zone
 * database. Two helpers carry much of this: group() finds an entry by label and minutesOf() turns
 * an offset text into minutes that can be compared with a zone's real offset. Some expectations
 * are paired with the groups by position, so the order that the first test fixes matters to the
 * later ones.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include <date/date.h>

#include "core/resources/abbr_groups.h"
#include "core/resources/abbr_utc_offsets.h"
#include "core/time/world_map.h"

namespace meridale {
namespace {

// Throws with the label in the message when nothing matches, so a mistyped label fails the test
// instead of yielding a null. The reference points into the shared table and stays usable after
// the call.
const AbbrGroupModel& group(const std::string& label) {
  for (const auto& g : abbrGroups())
    if (g->label() == label) return *g;
  throw std::out_of_range(label);
}

// "UTC-3:30" → -210.
int minutesOf(const std::string& label) {
  std::smatch m;
  // The pattern must match the whole text: a sign, one or two hour digits and an optional minutes
  // part. A plain "UTC" without a sign throws.
  if (!std::regex_match(label, m, std::regex(R"(UTC([+-])(\d{1,2})(?::(\d\d))?)")))
    throw std::invalid_argument(label);
  // The sign is applied after hours and minutes are added. For "UTC-3:30" that is 3 * 60 + 30 =
  // 210, then -210; negating the hours alone would give -150.
  const int total = std::stoi(m[2]) * 60 + (m[3].matched ? std::stoi(m[3]) : 0);
  return m[1] == "-" ? -total : total;
}

TEST(AbbrGroupsTest, ListInOrder) {
  const auto& groups = abbrGroups();
  ASSERT_EQ(groups.size(), 22u);
  EXPECT_EQ(groups.front()->label(), "ET");
  EXPECT_EQ(groups.back()->label(), "PYT/PYST");
  // Compares addresses: repeated calls return the same list, not an equal copy.
  EXPECT_EQ(&groups, &abbrGroups());
  std::vector<std::string> labels;
  for (const auto& g : groups) labels.push_back(g->label());
  EXPECT_EQ(labels,
            (std::vector<std::string>{
                "ET",         "CT",        "MT",        "PT",          "AKT",      "HAT",
                "AT",         "NT",        "WET/WEST",  "CET/CEST",    "EET/EEST", "AEST/AEDT",
                "ACST/ACDT",  "LHST/LHDT", "NZST/NZDT", "CHAST/CHADT", "IST/IDT",  "CLT/CLST",
                "EAST/EASST", "IRST/IRDT", "BRT/BRST",  "PYT/PYST"}));
}

TEST(AbbrGroupsTest, FieldConventions) {
  // Hours carry no leading zero, so "UTC+0" and "UTC-3:30" match but "UTC+05" doesn't. This is
  // stricter than minutesOf(), which would read "UTC+05" as 300.
  const std::regex offset(R"(UTC[+-](0|[1-9]\d?)(:\d\d)?)");
  const std::regex labelPart("[A-Z]+");
  for (const auto& g : abbrGroups()) {
    const auto& f = g->fields();
    SCOPED_TRACE(f.label);
    EXPECT_TRUE(std::regex_match(f.standardUtcOffset, offset));
    EXPECT_TRUE(std::regex_match(f.daylightUtcOffset, offset));
    const auto slash = f.label.find('/');
    // A label without a slash only has to be capital letters. A label with one must join the two
    // abbreviations exactly, standard before daylight.
    if (slash == std::string::npos) {
      EXPECT_TRUE(std::regex_match(f.label, labelPart));
    } else {
      EXPECT_EQ(f.label, f.standardAbbr + "/" + f.daylightAbbr);
    }
    EXPECT_GE(f.regions.size(), 1u);
    EXPECT_LE(f.regions.size(), 6u);
    // Notes must be present even when there is nothing to say. An empty string stands for that
    // case, and the check on empty notes further down dereferences the optional.
    ASSERT_TRUE(f.notes.has_value());
    EXPECT_FALSE(g->latitude());
    EXPECT_FALSE(g->longitude());
    EXPECT_TRUE(WorldMap::contains(f.timezone)) << f.timezone;
  }
  // Lord Howe's daylight time adds only 30 minutes, from 10:30 to 11:00, so code must not assume a
  // one-hour step between the two offsets.
  EXPECT_EQ(group("LHST/LHDT").fields().standardUtcOffset, "UTC+10:30");
  EXPECT_EQ(group("LHST/LHDT").fields().daylightUtcOffset, "UTC+11");
  EXPECT_EQ(group("CHAST/CHADT").fields().standardUtcOffset, "UTC+12:45");
  EXPECT_EQ(group("CHAST/CHADT").fields().daylightUtcOffset, "UTC+13:45");
  EXPECT_EQ(group("WET/WEST").fields().standardUtcOffset, "UTC+0");
  EXPECT_EQ(group("NT").fields().standardUtcOffset, "UTC-3:30");
  // The group spells its name with a hyphen, the abbreviation table with an en dash.
  EXPECT_EQ(group("HAT").fields().standardName, "Hawaii-Aleutian Standard Time");
  EXPECT_EQ(abbrUtcOffsets().at("HST")[0]->name(), "Hawaii\u2013Aleutian Standard Time");

  // Gathered as a set, so both an unexpected empty note and a newly filled one show up in the
  // comparison.
  std::set<std::string> emptyNotes;
  for (const auto& g : abbrGroups())
    if (g->fields().notes->empty()) emptyNotes.insert(g->label());
  EXPECT_EQ(emptyNotes, (std::set<std::string>{"ET", "PT", "AKT", "AT", "NT", "NZST/NZDT",
                                               "CET/CEST", "EET/EEST", "EAST/EASST"}));
}

TEST(AbbrGroupsTest, DescriptionsOpenWithTheirWordsAtAboutTheirLength) {
  // Entry i belongs to group i. The loop below runs to groups.size(), so a group added to the
  // table needs its entry here at the same position.
  const std::pair<const char*, std::size_t> expected[] = {
      {"Eastern Time encompasses the most densely", 552},
      {"Central Time covers the heart of", 520},
      {"Mountain Time spans the Rocky Mountain", 540},
      {"Pacific Time covers the western edge", 538},
      {"Alaska Time covers most of America's", 528},
      {"This zone presents an unusual situation", 509},
      {"Atlantic Time serves a diverse collection", 510},
      {"Newfoundland Time is one of the", 534},
      {"Western European Time aligns with GMT/UTC", 519},
      {"Central European Time is the dominant", 540},
      {"Eastern European Time covers the eastern", 509},
      {"Australian Eastern Time covers the most", 560},
      {"Australian Central Time features a distinctive", 489},
      {"Lord Howe Island maintains the world's", 496},
      {"New Zealand Standard Time covers both", 484},
      {"The Chatham Islands, 800km east of", 497},
      {"Israel Time follows a unique DST", 528},
      {"Chile maintains one of the few", 497},
      {"Easter Island (Rapa Nui), located 3,700km", 454},
      {"Iran historically observed DST from March", 494},
      {"Brazil observed DST for over 30", 545},
      {"Paraguay was one of the last", 558},
  };
  const auto& groups = abbrGroups();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto& text = groups[i]->fields().detailedDescription;
    SCOPED_TRACE(groups[i]->label());
    // rfind with position 0 can only match at the very start, which makes this a prefix test.
    EXPECT_EQ(text.rfind(expected[i].first, 0), 0u);
    // The length may differ by a tenth either way: for 552 the margin is 55.2, so sizes from 497
    // to 607 pass. size() counts bytes, not characters.
    EXPECT_NEAR(static_cast<double>(text.size()), static_cast<double>(expected[i].second),
                expected[i].second * 0.1);
    EXPECT_FALSE(groups[i]->fields().shortDescription.empty());
  }
}

// The group's clock is its zone's: in January and July the zone shows the group's standard
// and daylight offsets (the other way round in the southern hemisphere).
TEST(AbbrGroupsTest, ZonesKeepTheGroupsClock) {
  using namespace std::chrono;
  // Mid-January and mid-July lie well away from clock changes, so each date shows a settled winter
  // or summer offset.
  const auto january = date::sys_days{date::year{2025} / 1 / 15} + hours{12};
  const auto july = date::sys_days{date::year{2025} / 7 / 15} + hours{12};
  const std::set<std::string> southern{"AEST/AEDT",   "ACST/ACDT", "LHST/LHDT", "NZST/NZDT",
                                       "CHAST/CHADT", "CLT/CLST",  "EAST/EASST"};
  // Groups whose daylight time has ended keep their zone's year-round offset.
  const std::set<std::string> noLongerSeasonal{"IRST/IRDT", "BRT/BRST", "PYT/PYST"};
  for (const auto& g : abbrGroups()) {
    const auto& f = g->fields();
    SCOPED_TRACE(f.label);
    const auto zone = WorldMap::getLocation(f.timezone);
    const auto januaryOffset = duration_cast<minutes>(zone->offsetAt(TimePoint{january})).count();
    const auto julyOffset = duration_cast<minutes>(zone->offsetAt(TimePoint{july})).count();
    // These groups still state a daylight offset that their zone no longer reaches, so only the
    // equality of the two seasons is checked and the comparisons below are skipped.
    if (noLongerSeasonal.count(f.label)) {
      EXPECT_EQ(januaryOffset, julyOffset);
      continue;
    }
    const bool south = southern.count(f.label) > 0;
    // For LHST/LHDT, a southern group, July must show the standard UTC+10:30, which is 630
    // minutes, and January the daylight UTC+11, which is 660. Northern groups are read the other
    // way round.
    EXPECT_EQ(south ? julyOffset : januaryOffset, minutesOf(f.standardUtcOffset));
    EXPECT_EQ(south ? januaryOffset : julyOffset, minutesOf(f.daylightUtcOffset));
  }
}

TEST(AbbrGroupsTest, RoundTripsAsLocations) {
  for (const auto& g : abbrGroups()) {
    const auto back = AbbrGroupModel::fromJson(Json::parse(g->toJson().dump()));
    // Dereferences both sides, since comparing the pointers would only ask whether they are the
    // same object.
    EXPECT_EQ(*back, *g) << g->label();
  }
}

}  // namespace
}  // namespace meridale
