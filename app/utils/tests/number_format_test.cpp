/*
 * Checks how AppNumberFormat chooses digits and writes numbers, percentages and durations. The
 * digits depend on the language and on a stored switch, which the tests set in an in-memory box
 * before asking for a format. Formats are reached by locale, through the scope around a view, or
 * detached from any view by the stored language, and formatDurationDifference builds on the
 * detached one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>

#include "box_store/box_store.h"
#include "l10n/localization_scope.h"
#include "l10n/localizations_delegate.h"
#include "utils/app_number_format.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;

// An empty country means a locale of language alone. The flag is the stored switch, not a promise
// of native digits: Persian has it on and still gets Latin ones.
struct NumberCase {
  const char* language;
  const char* country;
  bool nativeDigits;
  QString integer;  // 1234567
  QString percent;  // 50 per cent
};

class NumberFormatTable : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormatTable, FormatsInTheLocalesPatternsWithTheUsersDigits) {
  const NumberCase& c = GetParam();
  auto store = BoxStore::inMemory();
  Box& settings = store->openBox("settings");
  settings.put(AppNumberFormat::kUseNativeDigitsKey, c.nativeDigits);
  // Going through forLocale tests the switch and the language's entry together, where a
  // constructor call would be handed the numbering system ready made.
  const AppNumberFormat format =
      AppNumberFormat::forLocale(AppLocale(c.language, c.country), &settings);
  EXPECT_EQ(format.integer(1234567), c.integer);
  EXPECT_EQ(format.percentOfHundred(50), c.percent);
}

// Grouping follows the locale even with Latin digits: Hindi writes 12,34,567. Turning native
// digits off also turns the Arabic separator U+066C back into a comma, but the direction marks
// U+200E around the percent sign stay. Urdu digits begin at U+06F0 and Arabic ones at U+0660, so
// the two rows are not interchangeable although some digits look alike.
INSTANTIATE_TEST_SUITE_P(
    Locales, NumberFormatTable,
    ::testing::Values(
        NumberCase{"en", "US", true, u"1,234,567"_qs, u"50%"_qs},
        NumberCase{"en", "GB", true, u"1,234,567"_qs, u"50%"_qs},
        NumberCase{"de", "", true, u"1.234.567"_qs, u"50\u00A0%"_qs},
        NumberCase{"ar", "", true, u"\u0661\u066C\u0662\u0663\u0664\u066C\u0665\u0666\u0667"_qs,
                   u"\u0665\u0660\u200E\u066A\u200E"_qs},
        // The library's own default for Arabic is native digits: off must really mean off.
        NumberCase{"ar", "", false, u"1,234,567"_qs, u"50\u200E%\u200E"_qs},
        NumberCase{"ur", "", true, u"\u06F1\u066C\u06F2\u06F3\u06F4\u066C\u06F5\u06F6\u06F7"_qs,
                   u"\u06F5\u06F0\u066A"_qs},
        // Persian has no entry of its own: Latin digits, never the library's Persian ones.
        NumberCase{"fa", "", true, u"1,234,567"_qs, u"50%"_qs},
        NumberCase{"hi", "", true, u"\u0967\u0968,\u0969\u096A,\u096B\u096C\u096D"_qs,
                   u"\u096B\u0966%"_qs},
        NumberCase{"hi", "", false, u"12,34,567"_qs, u"50%"_qs},
        NumberCase{"th", "", true, u"\u0E51,\u0E52\u0E53\u0E54,\u0E55\u0E56\u0E57"_qs,
                   u"\u0E55\u0E50%"_qs}));

// The lookup is exact and in lower case, so "AR" misses the Arabic entry and falls back to Latin,
// as the empty string does.
TEST(NumberingSystem, NativeForTakesTheTableAndLatinElsewhere) {
  EXPECT_EQ(NumberingSystem::nativeFor("ar"), NumberingSystem::arabicIndic);
  EXPECT_EQ(NumberingSystem::nativeFor("mr"), NumberingSystem::devanagari);
  EXPECT_EQ(NumberingSystem::nativeFor("or"), NumberingSystem::odia);
  EXPECT_EQ(NumberingSystem::nativeFor("de"), NumberingSystem::latin);
  EXPECT_EQ(NumberingSystem::nativeFor("AR"), NumberingSystem::latin);
  EXPECT_EQ(NumberingSystem::nativeFor(""), NumberingSystem::latin);
}

TEST(AppNumberFormat, NativeDigitsAreOnWithoutSettingsAndTheSwitchShowsWhateverTheChoice) {
  EXPECT_EQ(AppNumberFormat::forLocale(AppLocale("ar"), nullptr).numberingSystem(),
            NumberingSystem::arabicIndic);
  auto store = BoxStore::inMemory();
  Box& settings = store->openBox("settings");
  settings.put(AppNumberFormat::kUseNativeDigitsKey, false);
  EXPECT_EQ(AppNumberFormat::forLocale(AppLocale("ar"), &settings).numberingSystem(),
            NumberingSystem::latin);
  // This question takes no settings. If it followed the stored choice, turning native digits off
  // would also hide the switch that turns them on again.
  EXPECT_TRUE(AppNumberFormat::hasNativeDigitsFor(AppLocale("ar")));
  EXPECT_TRUE(AppNumberFormat::hasNativeDigitsFor(AppLocale("hi", "IN")));
  EXPECT_FALSE(AppNumberFormat::hasNativeDigitsFor(AppLocale("ja")));
}

TEST(AppNumberFormat, OfTakesTheLocaleOfTheNearestScope) {
  LocalizationScope scope(appLocalizationsDelegates());
  scope.setLocale(AppLocale("hi", "IN"));
  QObject view(&scope);
  const AppNumberFormat format = AppNumberFormat::of(&view, nullptr);
  EXPECT_EQ(format.localeTag(), "hi-IN");
  EXPECT_EQ(format.numberingSystem(), NumberingSystem::devanagari);
  // A view outside every scope is a programming error, not an English view.
  QObject outside;
  EXPECT_THROW(AppNumberFormat::of(&outside, nullptr), std::logic_error);
}

TEST(AppNumberFormat, DigitsMapOnlyAsciiDigitsAndKeepOtherCodePointsWhole) {
  const AppNumberFormat devanagari("hi", NumberingSystem::devanagari);
  // A supplementary-plane character next to digits, a lone surrogate, and Arabic-Indic digits.
  EXPECT_EQ(devanagari.digits(u"1\U0001F600"
                              "2 \xD800 \u0663, 3.5%"_qs),
            u"\u0967\U0001F600"
            "\u0968 \xD800 \u0663, \u0969.\u096B%"_qs);
  const AppNumberFormat arabic("ar", NumberingSystem::arabicIndic);
  // `digits` maps digits only; separators are changed for formatted numbers alone.
  EXPECT_EQ(arabic.digits(u"1,5%"_qs), u"\u0661,\u0665%"_qs);
  const QString plain = u"No digits 42"_qs;
  EXPECT_EQ(AppNumberFormat("de", NumberingSystem::latin).digits(plain), plain);
}

TEST(AppNumberFormat, PaddedIntegerAndPercent) {
  const AppNumberFormat en("en-US", NumberingSystem::latin);
  // The sign is dropped and the number padded to two digits at least; 123 is longer and is not
  // cut.
  EXPECT_EQ(en.paddedInteger(-7), u"07"_qs);
  EXPECT_EQ(en.paddedInteger(123), u"123"_qs);
  // This takes a fraction, while percentOfHundred takes the number of hundredths: 0.25 here is 25
  // there.
  EXPECT_EQ(en.percent(0.25), u"25%"_qs);
  EXPECT_EQ(AppNumberFormat("ar", NumberingSystem::arabicIndic).paddedInteger(-7),
            u"\u0660\u0667"_qs);
}

TEST(AppNumberFormat, DurationClock) {
  const AppNumberFormat en("en-US", NumberingSystem::latin);
  // The sign comes from the whole duration, before it is cut to minutes, so -20s and even -1us
  // give -0:00 while zero gives +0:00. Minutes are cut toward zero, which makes -5h - 45min read
  // -5:45. Hours are neither padded nor wrapped at a day: 26h + 5min is +26:05.
  const struct {
    std::chrono::microseconds duration;
    QString text;
  } cases[] = {
      {5h + 30min, u"+5:30"_qs},  {-3h, u"-3:00"_qs},  {-30min, u"-0:30"_qs},
      {-20s, u"-0:00"_qs},        {0us, u"+0:00"_qs},  {26h + 5min, u"+26:05"_qs},
      {-5h - 45min, u"-5:45"_qs}, {-1us, u"-0:00"_qs},
  };
  for (const auto& c : cases)
    EXPECT_EQ(en.durationClock(c.duration), c.text) << c.text.toStdString();
  EXPECT_EQ(AppNumberFormat("ar", NumberingSystem::arabicIndic).durationClock(-(5h + 30min)),
            u"-\u0665:\u0663\u0660"_qs);
}

TEST(AppNumberFormat, DetachedFollowsTheStoredPreferenceAndFlagAndIsCached) {
  auto store = BoxStore::inMemory();
  Box& settings = store->openBox("settings");
  settings.put("locale_preference", "ar");
  const auto first = AppNumberFormat::detached(settings);
  EXPECT_EQ(first->localeTag(), "ar");
  EXPECT_EQ(first->numberingSystem(), NumberingSystem::arabicIndic);
  // With nothing changed in the settings the first result is handed out again.
  EXPECT_EQ(AppNumberFormat::detached(settings), first);

  settings.put(AppNumberFormat::kUseNativeDigitsKey, false);
  const auto latin = AppNumberFormat::detached(settings);
  // A cache that looked at the language alone would return the old Arabic digits here.
  EXPECT_NE(latin, first);
  EXPECT_EQ(latin->numberingSystem(), NumberingSystem::latin);

  // The preference is stored with an underscore and the tag is written with a hyphen.
  settings.put("locale_preference", "en_GB");
  EXPECT_EQ(AppNumberFormat::detached(settings)->localeTag(), "en-GB");
}

TEST(FormatDurationDifference, ZeroFollowsTheChoiceAndOthersUseTheDetachedFormat) {
  auto store = BoxStore::inMemory();
  Box& settings = store->openBox("settings");
  settings.put("locale_preference", "en_US");
  EXPECT_EQ(formatDurationDifference(0us, settings), u"No Difference"_qs);
  EXPECT_EQ(formatDurationDifference(-(5h + 30min), settings), u"-5:30"_qs);

  settings.put("locale_preference", "ar");
  // Only a difference from English is asked for, so the Arabic wording may change freely.
  EXPECT_NE(formatDurationDifference(0us, settings), u"No Difference"_qs);
  EXPECT_EQ(formatDurationDifference(2h, settings), u"+\u0662:\u0660\u0660"_qs);

  settings.put(AppNumberFormat::kShowZeroForNoDiffKey, true);
  // The zero text has no sign and keeps Latin digits even in Arabic. Only an exact zero takes this
  // path: one microsecond goes through the clock format and gets a plus sign and native digits.
  EXPECT_EQ(formatDurationDifference(0us, settings), u"0:00"_qs);
  EXPECT_EQ(formatDurationDifference(1us, settings), u"+\u0660:\u0660\u0660"_qs);
}

}  // namespace
}  // namespace meridale
