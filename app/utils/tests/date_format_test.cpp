/*
 * Pins the exact texts that AppDateFormat and InputDateFormat write for fixed local times. A table
 * checks four forms of one shared afternoon in several locales. The tests after it split a time
 * into its hour, day-period and seconds pieces, build a format from stored settings, and read
 * typed text back into fields. Texts are compared whole, so a change in the locale data can fail a
 * row just as a change in the code can.
 */
#include <gtest/gtest.h>

#include "box_store/box_store.h"
#include "utils/app_date_format.h"

namespace meridale {
namespace {

// An hour after noon tells the 12-hour form from the 24-hour one, the one-digit day, minute and
// second show where a zero is padded in, and day 7 against month 1 shows which of the two is
// written first.
const LocalDateTime kTuesday{2025, 1, 7, 13, 5, 7, 0};

// The numbering system is given beside the tag and not worked out from it, so one language can
// appear with two sets of digits, as "ar" does.
struct DateCase {
  const char* tag;
  NumberingSystem system;
  QString time;
  QString weekdayMonthDay;
  QString mediumDate;
  QString longDate;
};

class DateFormatTable : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateFormatTable, WritesTheLocalesFormsWithTheUsersDigits) {
  const DateCase& c = GetParam();
  // The false asks for the 12-hour clock, so 13:05 must come out as 1:05 in German too.
  const AppDateFormat format(c.tag, false, c.system);
  EXPECT_EQ(format.time(kTuesday), c.time);
  EXPECT_EQ(format.weekdayMonthDay(kTuesday), c.weekdayMonthDay);
  EXPECT_EQ(format.mediumDate(kTuesday), c.mediumDate);
  EXPECT_EQ(format.longDate(kTuesday), c.longDate);
}

// Escapes keep unseen characters in view, such as the zero width non-joiner U+200C in the Persian
// weekday. The Persian long date differs from the medium one only by the combining mark U+0654,
// and the two Arabic dates are equal because the month is written the same way in both.
INSTANTIATE_TEST_SUITE_P(
    Locales, DateFormatTable,
    ::testing::Values(
        DateCase{"en-US", NumberingSystem::latin, u"1:05 PM"_qs, u"Tue, Jan 7"_qs,
                 u"Jan 7, 2025"_qs, u"January 7, 2025"_qs},
        DateCase{"en-GB", NumberingSystem::latin, u"1:05 pm"_qs, u"Tue, 7 Jan"_qs, u"7 Jan 2025"_qs,
                 u"7 January 2025"_qs},
        DateCase{"de", NumberingSystem::latin, u"1:05 PM"_qs, u"Di., 7. Jan."_qs,
                 u"7. Jan. 2025"_qs, u"7. Januar 2025"_qs},
        DateCase{"ar", NumberingSystem::arabicIndic, u"\u0661:\u0660\u0665 \u0645"_qs,
                 u"\u0627\u0644\u062B\u0644\u0627\u062B\u0627\u0621\u060C \u0667 "
                 u"\u064A\u0646\u0627\u064A\u0631"_qs,
                 u"\u0667 \u064A\u0646\u0627\u064A\u0631 \u0662\u0660\u0662\u0665"_qs,
                 u"\u0667 \u064A\u0646\u0627\u064A\u0631 \u0662\u0660\u0662\u0665"_qs},
        // Native digits off: the text as the locale data wrote it with Latin digits.
        DateCase{"ar", NumberingSystem::latin, u"1:05 \u0645"_qs,
                 u"\u0627\u0644\u062B\u0644\u0627\u062B\u0627\u0621\u060C 7 "
                 u"\u064A\u0646\u0627\u064A\u0631"_qs,
                 u"7 \u064A\u0646\u0627\u064A\u0631 2025"_qs,
                 u"7 \u064A\u0646\u0627\u064A\u0631 2025"_qs},
        // Persian is not a language with digits of its own here: Latin digits throughout.
        DateCase{
            "fa", NumberingSystem::latin,
            u"1:05 \u0628\u0639\u062F\u0627\u0632\u0638\u0647\u0631"_qs,
            u"\u0633\u0647\u200C\u0634\u0646\u0628\u0647 7 \u0698\u0627\u0646\u0648\u06CC\u0647"_qs,
            u"7 \u0698\u0627\u0646\u0648\u06CC\u0647 2025"_qs,
            u"7 \u0698\u0627\u0646\u0648\u06CC\u0647\u0654 2025"_qs},
        DateCase{"hi", NumberingSystem::devanagari, u"\u0967:\u0966\u096B pm"_qs,
                 u"\u092E\u0902\u0917\u0932, \u096D \u091C\u0928\u0970"_qs,
                 u"\u096D \u091C\u0928\u0970 \u0968\u0966\u0968\u096B"_qs,
                 u"\u096D \u091C\u0928\u0935\u0930\u0940 \u0968\u0966\u0968\u096B"_qs}));

TEST(AppDateFormat, TwelveAndTwentyFourHourPieces) {
  // Hour 0 has to be written as 12 on a 12-hour clock.
  const LocalDateTime halfPastMidnight{2025, 1, 7, 0, 30, 0, 0};
  const AppDateFormat twelve("en-US", false, NumberingSystem::latin);
  EXPECT_EQ(twelve.time(halfPastMidnight), u"12:30 AM"_qs);
  EXPECT_EQ(twelve.timeWithoutDayPeriod(halfPastMidnight), u"12:30"_qs);
  // The suffix brings its own leading space, so "12:30" and " AM" join into exactly what time()
  // writes.
  EXPECT_EQ(twelve.dayPeriodSuffix(halfPastMidnight), u" AM"_qs);
  EXPECT_EQ(twelve.secondsSuffix(kTuesday), u":07"_qs);

  const LocalDateTime fiveAfterNine{2025, 1, 7, 9, 5, 0, 0};
  const AppDateFormat twentyFour("en-US", true, NumberingSystem::latin);
  EXPECT_EQ(twentyFour.time(fiveAfterNine), u"09:05"_qs);
  // With 24 hours the piece leaves the hour unpadded while time() pads it, so the pieces do not
  // add up to time() here.
  EXPECT_EQ(twentyFour.timeWithoutDayPeriod(fiveAfterNine), u"9:05"_qs);
  EXPECT_EQ(twentyFour.dayPeriodSuffix(fiveAfterNine), QString());
  EXPECT_EQ(AppDateFormat("ar", true, NumberingSystem::arabicIndic).secondsSuffix(kTuesday),
            u":\u0660\u0667"_qs);
}

TEST(AppDateFormat, DetachedTakesTheStoredLanguageDigitsAndHourChoice) {
  auto store = BoxStore::inMemory();
  Box& settings = store->openBox("settings");
  // No digit choice is stored, so Hindi gets its native digits; the 24-hour choice then turns
  // 13:05:07 into 13:05 in Devanagari.
  settings.put("locale_preference", "hi");
  settings.put(AppDateFormat::kUse24HourFormatKey, true);
  const AppDateFormat format = AppDateFormat::detached(settings);
  EXPECT_EQ(format.localeTag(), "hi");
  EXPECT_TRUE(format.use24HourFormat());
  EXPECT_EQ(format.numberingSystem(), NumberingSystem::devanagari);
  EXPECT_EQ(format.time(kTuesday), u"\u0967\u0969:\u0966\u096B"_qs);
}

TEST(InputDateFormat, PlainAsciiBothWays) {
  const InputDateFormat& time = InputDateFormat::timeInput();
  const InputDateFormat& date = InputDateFormat::numericDateInput();
  EXPECT_EQ(time.format(kTuesday), u"01:05 PM"_qs);
  // Day first: this is 7 January, not 1 July.
  EXPECT_EQ(date.format(kTuesday), u"07/01/2025"_qs);

  const auto readTime = time.parse(u"11:45 PM"_qs);
  ASSERT_TRUE(readTime);
  EXPECT_EQ(readTime->hour, 23);
  EXPECT_EQ(readTime->minute, 45);
  const auto readDate = date.parse(u"29/02/2024"_qs);
  ASSERT_TRUE(readDate);
  // The extra parentheses keep the preprocessor from splitting the braces at their commas. Only
  // the date fields are compared, and 29 February exists because 2024 is a leap year.
  EXPECT_EQ((LocalDateTime{readDate->year, readDate->month, readDate->day}),
            (LocalDateTime{2024, 2, 29}));

  // A day the month does not have is refused, not rolled over into March, and text left after a
  // complete date makes the whole input fail.
  EXPECT_FALSE(date.parse(u"31/02/2025"_qs));
  EXPECT_FALSE(date.parse(u"07/01/2025x"_qs));
  EXPECT_FALSE(time.parse(u"ab:cd PM"_qs));
}

}  // namespace
}  // namespace meridale
