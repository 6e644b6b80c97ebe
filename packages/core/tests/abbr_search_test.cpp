/*
 * Checks how a typed abbreviation with an optional offset, such as "est+2", is parsed and which
 * entries it leads to. The first tests pin the pattern and the parsed fields, the others the list
 * that findRelatedAbbrUTCOffsets returns. With an offset, that list starts with derived entries,
 * one for each table entry of the abbreviation that stays in range, and goes on with the table's
 * own entries at the same offsets. Tests that look at the second part therefore start past the
 * derived entries.
 */
#include <gtest/gtest.h>

#include "core/resources/abbr_offset_search.h"
#include "core/resources/abbr_utc_offsets.h"

namespace meridale {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the type's own
// namespace, not in the unnamed one below. Failed comparisons then show the entries as JSON.
void PrintTo(const AbbrUTCOffset& value, std::ostream* os) {
  *os << value.toJson().dump();
}

namespace {

std::vector<std::string> keysOf(const std::vector<AbbrUTCOffsetPtr>& list, std::size_t from) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < list.size(); ++i) out.push_back(list[i]->abbr());
  return out;
}

TEST(AbbrOffsetPatternTest, IsTheEcmaScriptPattern) {
  // Only length and validity are pinned here; what the pattern matches is left to the queries
  // below.
  EXPECT_EQ(abbrOffsetPattern.size(), 108u);
  EXPECT_TRUE(abbrOffsetRegex().isValid()) << abbrOffsetRegex().errorString().toStdString();
}

TEST(AbbrRegexResultTest, ParsesQueries) {
  // hours and minutes are expected as typed, without the sign; offset and rounded are total
  // minutes with the sign applied. Empty optionals mean that the query has no such part.
  struct Case {
    const char* text;
    const char* abbr;
    std::optional<std::int64_t> hours, minutes;
    int sign;
    std::optional<std::string> minutesText;
    std::optional<int> offset, rounded;
  };
  // The offset is sign * (hours * 60 + minutes), rounded to the half hour toward zero: "EST+5:75"
  // gives 300 + 75 = 375, then 330. A single minute digit counts as tens, so "5:3" is 5:30.
  // "EST+99" keeps 99 in hours, but its offset stops at 24 * 60 = 1440.
  const Case cases[] = {
      {"IST", "IST", {}, {}, 1, {}, {}, {}},
      {"est+2", "est", 2, {}, 1, {}, 120, 120},
      {"PST -3:30", "PST", 3, 30, -1, "30", -210, -210},
      {"EST+5:3", "EST", 5, 30, 1, "30", 330, 330},
      {"EST+0530", "EST", 5, 0, 1, "00", 300, 300},
      {"EST+99", "EST", 99, {}, 1, {}, 1440, 1440},
      {"est:45", "est", {}, 45, 1, "45", 45, 30},
      {"EST+5:75", "EST", 5, 75, 1, "75", 375, 330},
      {"EST-5:", "EST", 5, 0, -1, "00", -300, -300},
      {"EST+", "EST", {}, {}, 1, {}, {}, {}},
      {"EST\xE2\x88\x92"
       "5",
       "EST",
       {},
       {},
       1,
       {},
       {},
       {}},
      {"EST+\xC2\xA0"
       "5",
       "EST",
       5,
       {},
       1,
       {},
       300,
       300},
      // After a point the digits are a fraction of an hour: 0.15 h is 9 minutes.
      {"EST+ 4.15", "EST", 4, 9, 1, "09", 249, 240},
      {"UTC+5.5", "UTC", 5, 30, 1, "30", 330, 330},
      {"EST\\2/3", "EST", 2, 3 * 10, 1, "30", 150, 150},
  };
  for (const auto& c : cases) {
    const auto r = AbbrRegexResult::fromString(c.text);
    // Has to stop the test, as r is dereferenced below.
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(r->abbr, c.abbr) << c.text;
    EXPECT_EQ(r->hours, c.hours) << c.text;
    EXPECT_EQ(r->minutes, c.minutes) << c.text;
    EXPECT_EQ(r->sign, c.sign) << c.text;
    EXPECT_EQ(r->minutesText, c.minutesText) << c.text;
    EXPECT_EQ(r->hasOffset(), c.offset.has_value()) << c.text;
    if (c.offset) {
      EXPECT_EQ(r->offset->count(), *c.offset) << c.text;
      EXPECT_EQ(r->roundedOffset->count(), *c.rounded) << c.text;
    } else {
      EXPECT_FALSE(r->offset) << c.text;
      EXPECT_FALSE(r->roundedOffset) << c.text;
    }
  }
  // The parser itself wants the abbreviation at the very start and refuses a leading blank,
  // although the search below accepts "  est  ".
  EXPECT_FALSE(AbbrRegexResult::fromString("123"));
  EXPECT_FALSE(AbbrRegexResult::fromString(" EST"));
  // A failed match handed over directly throws, where fromString returns an empty result.
  EXPECT_THROW(AbbrRegexResult::fromMatch(abbrOffsetRegex().match(QStringLiteral("1"))),
               std::invalid_argument);
}

TEST(AbbrSearchTest, UnreadableTextGivesNothing) {
  // "XYZ" has the form of an abbreviation but leads to no table entry, and "+5" has an offset with
  // nothing to apply it to.
  for (const char* text : {"", "   ", "123", "XYZ", "+5", "\xC3\xA9t"})
    EXPECT_TRUE(findRelatedAbbrUTCOffsets(text).empty()) << text;
}

TEST(AbbrSearchTest, WithoutOffsetGivesTheTableList) {
  const auto ist = findRelatedAbbrUTCOffsets("ist");
  const auto& own = abbrUtcOffsets().at("IST");
  ASSERT_EQ(ist.size(), 3u);
  // Compares pointers: the result must share the table's objects, in table order, not hold equal
  // copies.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(ist[i].get(), own[i].get());
  // The escaped bytes are U+2212, the true minus sign. It is not read as a sign here, so the query
  // counts as a plain "EST".
  for (const char* text : {"EST+",
                           "EST\xE2\x88\x92"
                           "5",
                           "  est  "}) {
    const auto est = findRelatedAbbrUTCOffsets(text);
    ASSERT_EQ(est.size(), 1u) << text;
    EXPECT_EQ(est[0].get(), abbrUtcOffsets().at("EST")[0].get()) << text;
  }
}

TEST(AbbrSearchTest, ShiftedByWholeHours) {
  // A blank, a slash and a backslash before the digits all act as a plus.
  for (const char* text : {"est+2", "EST 2", "EST/2", "EST\\2"}) {
    const auto found = findRelatedAbbrUTCOffsets(text);
    ASSERT_EQ(found.size(), 14u) << text;
    // EST is -300, and -300 + 120 = -180. The other 13 of the 14 results are table entries at
    // -180.
    EXPECT_EQ(*found[0], AbbrUTCOffset("EST+2", "From UTC-03", "UTC-03", -180)) << text;
    for (std::size_t i = 1; i < found.size(); ++i) EXPECT_EQ(found[i]->offsetMinutes(), -180);
    const auto related = keysOf(found, 1);
    EXPECT_EQ((std::vector<std::string>(related.begin(), related.begin() + 3)),
              (std::vector<std::string>{"ADT", "AMST", "ART"}));
  }
}

TEST(AbbrSearchTest, DerivedEntries) {
  struct Case {
    const char* text;
    const char* abbr;
    const char* label;
    int minutes;
    std::vector<std::string> related;
  };
  // "est-3:30" gives -300 - 210 = -510, labelled UTC-08:30. Derived entries spell the typed text
  // in one form ("est:45" becomes "EST+00:45") and use a plain hyphen and "UTC+00", unlike the
  // table's own labels. An empty related list means that no table entry has exactly that offset.
  const Case cases[] = {
      {"est-3:30", "EST-3:30", "UTC-08:30", -510, {}},
      {"EST+4:30", "EST+4:30", "UTC-00:30", -30, {}},
      {"EST+5:3", "EST+5:30", "UTC+00:30", 30, {}},
      {"EST+0530", "EST+5:00", "UTC+00", 0, {"AZOST", "EGST", "GMT", "UTC", "WET"}},
      {"EST+23", "EST+23", "UTC+18", 1080, {}},
      {"est:45", "EST+00:45", "UTC-04:15", -255, {}},
      {"EST+5 and more", "EST+5", "UTC+00", 0, {"AZOST", "EGST", "GMT", "UTC", "WET"}},
      // Label and related entries follow the exact offset, never one rounded to the half hour.
      {"est+5:45", "EST+5:45", "UTC+00:45", 45, {}},
      {"NST+1:15", "NST+1:15", "UTC-02:15", -135, {}},
      // After a point the digits are a fraction of an hour.
      {"UTC+5.5", "UTC+5:30", "UTC+05:30", 330, {"IST", "SLST"}},
      {"utc+5.75", "UTC+5:45", "UTC+05:45", 345, {"NPT"}},
      {"UTC-3.5", "UTC-3:30", "UTC-03:30", -210, {"NST", "NT"}},
  };
  for (const auto& c : cases) {
    const auto found = findRelatedAbbrUTCOffsets(c.text);
    ASSERT_FALSE(found.empty()) << c.text;
    EXPECT_EQ(*found[0], AbbrUTCOffset(c.abbr, std::string("From ") + c.label, c.label, c.minutes))
        << c.text;
    EXPECT_EQ(found[0]->offset().count(), c.minutes);
    EXPECT_EQ(keysOf(found, 1), c.related) << c.text;
  }
}

TEST(AbbrSearchTest, EveryEntryOfTheAbbreviationIsShifted) {
  // The three IST entries stand at 330, 60 and 120 minutes, so 15 more gives 345, 75 and 135.
  const auto found = findRelatedAbbrUTCOffsets("ist+0:15");
  ASSERT_EQ(found.size(), 3u + 1u);
  EXPECT_EQ(found[0]->abbr(), "IST+0:15");
  EXPECT_EQ(found[0]->offsetMinutes(), 345);
  EXPECT_EQ(found[1]->offsetMinutes(), 75);
  EXPECT_EQ(found[2]->offsetMinutes(), 135);
  EXPECT_EQ(found[2]->utcOffset(), "UTC+02:15");
  // Matching entries are the table's own objects, the IST ones among them, in table order.
  std::vector<const AbbrUTCOffset*> expected;
  // With the table as the outer loop, matches come in table order and not grouped by the three
  // offsets.
  for (const auto& [key, list] : abbrUtcOffsets())
    for (const auto& entry : list)
      for (int m : {345, 75, 135})
        if (entry->offsetMinutes() == m) expected.push_back(entry.get());
  ASSERT_EQ(expected.size(), 1u);
  EXPECT_EQ(expected[0]->abbr(), "NPT");
  // The first three results are the derived entries, so table entries start at index 3.
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(found[3 + i].get(), expected[i]);
}

// A typed offset of a part-hour zone offers the abbreviations of exactly that offset. The
// offsets are those of the zones named, from Debian's tzdata 2026f (zdump -v) at the instant.
TEST(AbbrSearchTest, RelatedEntriesHoldTheTypedOffsetOfTheZoneRules) {
  // zone and at only appear in the failure message; the search gets nothing but text.
  struct Case {
    const char* text;
    const char* zone;  // where the typed offset is the clock
    const char* at;    // the instant zdump was read at
    int tzdataMinutes;
    std::vector<std::string> related;
  };
  // The instant matters where clocks change: St. John's is read in January, when NST (-210) holds
  // and not NDT. Related entries go by offset alone, so Kabul's 270 also brings up IRDT.
  const Case cases[] = {
      {"UTC+5:45", "Asia/Kathmandu", "2026-06-21", 345, {"NPT"}},
      {"UTC+5:30", "Asia/Kolkata, Asia/Colombo", "2026-06-21", 330, {"IST", "SLST"}},
      {"utc+8:45", "Australia/Eucla", "2026-06-21", 525, {"ACWST", "CWST"}},
      {"UTC+12:45", "Pacific/Chatham", "2026-06-21", 765, {"CHAST"}},
      {"UTC+6:30", "Asia/Yangon, Indian/Cocos", "2026-06-21", 390, {"CCT", "MMT"}},
      {"GMT+4:30", "Asia/Kabul", "2026-06-21", 270, {"AFT", "IRDT"}},
      {"UTC+3:30", "Asia/Tehran", "2026-06-21", 210, {"IRST"}},
      {"UTC-3:30", "America/St_Johns", "2026-01-06", -210, {"NST", "NT"}},
      {"UTC-9:30", "Pacific/Marquesas", "2026-06-21", -570, {"MART", "MIT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " as in " + c.zone + " on " + c.at);
    const auto found = findRelatedAbbrUTCOffsets(c.text);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0]->offsetMinutes(), c.tzdataMinutes);
    EXPECT_EQ(keysOf(found, 1), c.related);
    for (std::size_t i = 1; i < found.size(); ++i)
      EXPECT_EQ(found[i]->offsetMinutes(), c.tzdataMinutes) << found[i]->abbr();
  }
}

// The limit applies to the shifted result, not to the typed offset: LINT+5 would be 840 + 300 =
// 1140 minutes, past 18 * 60 = 1080.
TEST(AbbrSearchTest, ShiftsBeyondEighteenHoursAreLeftOut) {
  // LINT is UTC+14: shifted by +5 it would be UTC+19, which no location can hold.
  for (const auto& entry : findRelatedAbbrUTCOffsets("LINT+5"))
    EXPECT_LE(std::abs(entry->offsetMinutes()), kMaxOffsetMinutes) << entry->abbr();
  // Hours past 24 count as 24: EST (UTC-5) shifted by +99 would be UTC+19.
  EXPECT_TRUE(findRelatedAbbrUTCOffsets("EST+99").empty());
  const auto found = findRelatedAbbrUTCOffsets("LINT+4");
  ASSERT_FALSE(found.empty());
  // The limit itself is still allowed: 840 + 240 = 1080.
  EXPECT_EQ(found[0]->offsetMinutes(), 18 * 60);
}

}  // namespace
}  // namespace meridale
