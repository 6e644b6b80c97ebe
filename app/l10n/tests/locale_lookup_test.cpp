/*
 * Pins how locale text becomes a catalogue and what that catalogue says. Parsing normalises a tag,
 * resolution turns the user's choice and the platform's list into one supported locale, and lookup
 * maps a locale to its message class. The later tests read messages from the looked-up catalogues:
 * regional wording, inserted values, word order and plural forms. Most of them are tables whose
 * rows are independent, so a failing row prints its locale, text or count.
 */
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "l10n/locale_lookup.h"

namespace meridale {
namespace {

// Case and separators are normalised, and retired codes are replaced: "ZH_hant_tw" becomes
// zh_Hant_TW, "iw" becomes he, and region BU becomes MM. A numeric region such as 419 is kept,
// while the extension in "de-DE-u-co-phonebk" is dropped.
TEST(AppLocaleTest, ParsesAndCanonicalises) {
  struct Case {
    std::string_view text;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {"en", "en"},
           {"en-gb", "en_GB"},
           {"ZH_hant_tw", "zh_Hant_TW"},
           {"iw", "he"},
           {"in_ID", "id_ID"},
           {"mo", "ro"},
           {"ji", "yi"},
           {"jw", "jv"},
           {"drw", "prs"},
           {"en_BU", "en_MM"},
           {"de-DD", "de_DE"},
           {"fr_FX", "fr_FR"},
           {"pt_TP", "pt_TL"},
           {"ar_YD", "ar_YE"},
           {"sw_ZR", "sw_CD"},
           {"es-419", "es_419"},
           {"de-DE-u-co-phonebk", "de_DE"},
       }) {
    auto parsed = AppLocale::parse(c.text);
    // A fatal check, because the next line dereferences the optional.
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(parsed->toString(), c.expected) << c.text;
  }
  // Refused input gives an empty optional rather than an exception: no text, a single letter, and
  // a language code containing a digit.
  EXPECT_FALSE(AppLocale::parse(""));
  EXPECT_FALSE(AppLocale::parse("x"));
  EXPECT_FALSE(AppLocale::parse("e1"));
}

// A region without its own catalogue falls back to the language, so en_NZ reads en and es_AR reads
// es. Chinese is chosen by script alone: zh_Hant_TW gives zh_Hant, but zh_TW without a script
// gives zh, since no script is inferred from the region. Old codes reach the current catalogue, as
// in gives id.
TEST(LocaleLookupTest, ChoosesTheCatalogueClass) {
  struct Case {
    AppLocale locale;
    const char* localeName;
  };
  for (const Case& c : std::vector<Case>{
           {AppLocale("en"), "en"},
           {AppLocale("en", "GB"), "en_GB"},
           {AppLocale("en", "IN"), "en_IN"},
           {AppLocale("en", "AU"), "en_AU"},
           {AppLocale("en", "CA"), "en_CA"},
           {AppLocale("en", "US"), "en_US"},
           {AppLocale("en", "NZ"), "en"},
           {AppLocale::withScript("zh", "Hant"), "zh_Hant"},
           {AppLocale::withScript("zh", "Hant", "TW"), "zh_Hant"},
           {AppLocale("zh", "TW"), "zh"},
           {AppLocale::withScript("zh", "Hans", "CN"), "zh"},
           {AppLocale("pt", "BR"), "pt"},
           {AppLocale("pt", "PT"), "pt_PT"},
           {AppLocale("es", "MX"), "es_MX"},
           {AppLocale("es", "AR"), "es"},
           {AppLocale("fr", "CA"), "fr_CA"},
           {AppLocale("fr", "BE"), "fr"},
           {AppLocale("de", "AT"), "de"},
           {AppLocale::withScript("en", "Latn", "GB"), "en_GB"},  // scripts matter only for Chinese
           {AppLocale("iw"), "he"},
           {AppLocale("in"), "id"},
           {AppLocale("mo", "MD"), "ro"},
           {AppLocale("no"), "no"},
       }) {
    // localeName names the catalogue that was picked, not the locale asked for, which is why de_AT
    // is expected to report "de".
    EXPECT_EQ(lookupAppLocalizations(c.locale).localeName().toStdString(), c.localeName)
        << c.locale.toString();
  }
}

TEST(LocaleLookupTest, UnsupportedLanguageRaisesTheToolkitError) {
  // nb is not treated as no, although no has a catalogue of its own. yi shows that a code which
  // parses well can still lack a catalogue.
  for (const char* code : {"nb", "sw", "yi"}) {
    // Caught by hand instead of with EXPECT_THROW because the message is checked as well.
    try {
      lookupAppLocalizations(AppLocale(code));
      // Reached only when nothing was thrown; it returns from the test, so the remaining codes are
      // not tried.
      FAIL() << code;
    } catch (const UnsupportedLocaleError& e) {
      // rfind with position 0 can match only at the start, so a result of 0 means the message
      // begins with this text. Whatever follows it is left open.
      EXPECT_EQ(
          std::string(e.what()).rfind(
              std::string("AppLocalizations.delegate failed to load unsupported locale \"") + code +
                  "\". This is likely an issue with the localizations generation "
                  "tool.",
              0),
          0u)
          << e.what();
    }
  }
}

TEST(LocaleLookupTest, SupportedLocalesStartWithEnglish) {
  const auto& supported = appSupportedLocales();
  // Fatal, so the fixed indexes below cannot run past the end of a shorter list.
  ASSERT_EQ(supported.size(), 52u);
  // English is also what resolution returns when no requested locale matches.
  EXPECT_EQ(supported.front(), AppLocale("en"));
  EXPECT_EQ(supported[1], AppLocale("ar"));
  // Regional variants are entries of their own beside the bare language.
  EXPECT_EQ(supported[12], AppLocale("en", "US"));
  EXPECT_EQ(supported.back(), AppLocale::withScript("zh", "Hant"));
}

// The stored choice is tried before the platform's locales, which are taken in order of
// preference; en is the result when nothing fits, even with an empty list.
TEST(LocaleLookupTest, ResolvesPreferredThenPlatformLocales) {
  struct Case {
    std::optional<AppLocale> preferred;
    std::vector<AppLocale> platform;
    AppLocale expected;
  };
  // For pt_BR then pt_PT, the first entry matches only by language (pt), and the exact pt_PT after
  // it wins. An exact match in a different language does not get that favour: de_AT then fr stays
  // with de. Unsupported entries are passed over, so nb then fr_CH ends at fr.
  for (const Case& c : std::vector<Case>{
           {std::nullopt, {}, AppLocale("en")},
           {std::nullopt, {AppLocale("nb"), AppLocale("sw")}, AppLocale("en")},
           {AppLocale("sw"), {}, AppLocale("en")},
           {AppLocale("de"), {AppLocale("fr")}, AppLocale("de")},
           {std::nullopt, {AppLocale("de", "AT"), AppLocale("fr")}, AppLocale("de")},
           {std::nullopt, {AppLocale("en", "GB")}, AppLocale("en", "GB")},
           {std::nullopt, {AppLocale("en", "NZ")}, AppLocale("en")},
           // A later variant of the same language may match better.
           {std::nullopt, {AppLocale("pt", "BR"), AppLocale("pt", "PT")}, AppLocale("pt", "PT")},
           {std::nullopt, {AppLocale("nb"), AppLocale("fr", "CH")}, AppLocale("fr")},
           {std::nullopt,
            {AppLocale::withScript("zh", "Hant", "HK")},
            AppLocale::withScript("zh", "Hant")},
           {std::nullopt, {AppLocale("zh", "TW")}, AppLocale("zh")},
           {std::nullopt, {AppLocale("iw", "IL")}, AppLocale("he")},
           {AppLocale::withScript("zh", "Hant"),
            {AppLocale("en", "US")},
            AppLocale::withScript("zh", "Hant")},
       }) {
    // The result is compared as a locale, so script and region must agree too: zh_Hant_HK has to
    // lose its region and keep its script.
    EXPECT_EQ(resolveAppLocale(c.preferred, c.platform), c.expected)
        << (c.preferred ? c.preferred->toString() : "none");
  }
}

TEST(LocaleLookupTest, RegionalAndLanguageTexts) {
  struct Case {
    AppLocale locale;
    // A member function pointer lets one table cover many messages, but only those that take no
    // arguments.
    QString (AppLocalizations::*key)() const;
    const char* expected;
  };
  using A = AppLocalizations;
  // Regional catalogues differ message by message: en_GB and en_IN say "Colour" while en_AU says
  // "Color". A message can also read as English inside another language, as ja does for the
  // language title, although its digits title is Japanese. zh_TW gets the zh wording, not that of
  // zh_Hant.
  for (const Case& c : std::vector<Case>{
           {AppLocale("en", "GB"), &A::entityColorLabel, "Colour"},
           {AppLocale("en", "IN"), &A::entityColorLabel, "Colour"},
           {AppLocale("en", "AU"), &A::entityColorLabel, "Color"},
           {AppLocale("en", "US"), &A::entityColorLabel, "Color"},
           {AppLocale("en", "NZ"), &A::entityColorLabel, "Color"},
           {AppLocale("en", "GB"), &A::settingsAboutViewLicensesAction, "View Licences"},
           {AppLocale("en", "CA"), &A::settingsAboutViewLicensesAction, "View Licenses"},
           {AppLocale("en", "IN"), &A::shellUploadStateCanceled, "Cancelled"},
           {AppLocale("en", "AU"), &A::shellUploadStateCanceled, "Canceled"},
           {AppLocale("en", "US"), &A::entityUiSearch, "Search city, country, or timezone"},
           {AppLocale("en", "GB"), &A::entityUiSearch, "Search"},
           {AppLocale("ja"), &A::settingsLanguageTitle, "Language"},
           {AppLocale("ja"), &A::settingsNativeDigitsTitle, "ネイティブ数字を使用"},
           {AppLocale("ja"), &A::authUiPasswordLabel, "Password"},
           {AppLocale("de"), &A::settingsTimezoneAutoDetectReportIssue, "Problem melden"},
           {AppLocale("es", "MX"), &A::settingsTimezoneAutoDetectReportIssue,
            "Reportar un problema"},
           {AppLocale("es", "MX"), &A::notFoundHomeAction, "Volver a la luz del día"},
           {AppLocale("fr", "CA"), &A::notFoundEyebrow, "PERDU DANS L’HEURE LOCALE"},
           {AppLocale("pt", "PT"), &A::notFoundHomeAction, "Voltar à luz do dia"},
           {AppLocale("pt", "PT"), &A::settingsNativeDigitsTitle, "Utilizar algarismos nativos"},
           {AppLocale::withScript("zh", "Hant"), &A::notFoundHomeAction, "回到白昼"},
           {AppLocale::withScript("zh", "Hant"), &A::notFoundSystemTitle, "找不到頁面"},
           {AppLocale("zh", "TW"), &A::notFoundSystemTitle, "找不到页面"},
           {AppLocale("ar"), &A::appName, "Meridale"},
       }) {
    // The catalogue is a temporary that lives until the end of the full expression, long enough
    // for the call through the pointer. The expected bytes are UTF-8 and must be decoded before
    // the comparison.
    EXPECT_EQ((lookupAppLocalizations(c.locale).*c.key)(), QString::fromUtf8(c.expected))
        << c.locale.toString();
  }
  // Only the British spelling matters here, so the rest of the paragraph may change freely.
  EXPECT_TRUE(lookupAppLocalizations(AppLocale("en", "GB"))
                  .shellForceUpdateDescription()
                  .contains(QStringLiteral("We apologise")));
}

// Arguments are strings already formatted by the caller, and their order is not the order in which
// they appear in the text.
TEST(LocaleLookupTest, ComposesParameterisedMessages) {
  const AppLocalizations en = lookupAppLocalizations(AppLocale("en"));
  EXPECT_EQ(en.remindersDefaultTitleForEntity("Lisbon", "9:00 AM"), "It's 9:00 AM for Lisbon");
  // The build comes first and the version second, yet the version is printed first. Both are
  // strings, so swapping them would still compile.
  EXPECT_EQ(en.settingsAboutVersionWithBuild("42", "1.2.3"), "v1.2.3 (42)");
  // Passed as date, time, zone; shown as time, zone, date.
  EXPECT_EQ(en.remindersTargetTimeWithZone("Mon, Jan 5", "9:00 AM", "New York"),
            QString::fromUtf8("9:00 AM in New York · Mon, Jan 5"));
  // An empty value is inserted as it is and leaves the gap before the full stop.
  EXPECT_EQ(en.onboardingVerifyEmailSent(""),
            "We have sent a verification email to . Please check your inbox and click the link "
            "to verify your email address.");
  EXPECT_EQ(en.onboardingSystemTrayMoved(en.onboardingTaskbarMode()),
            "The app now lives in the Taskbar Mode. Click its icon any time to bring it back.");
  // Braces inside a value are plain text and are not taken for another placeholder.
  EXPECT_EQ(en.remindersDeleteConfirmMessage("Call {mum}"),
            "You will not be notified about \"Call {mum}\". This cannot be undone.");
  // The control characters U+0001 and U+0002 mark two places in the sentence, so a translation can
  // move them along with its word order.
  EXPECT_EQ(en.authEmailFormConsent(),
            QStringLiteral("By continuing, you agree to our \u0001 and \u0002."));
  EXPECT_EQ(en.shellUploadErrorWithDetails("quota"), "An error occurred while uploading.\nquota");
}

// Guards against messages assembled by appending values to a fixed lead-in, which would suit
// English but not these languages.
TEST(LocaleLookupTest, TranslationsKeepTheirOwnWordOrder) {
  const AppLocalizations hi = lookupAppLocalizations(AppLocale("hi"));
  const AppLocalizations gu = lookupAppLocalizations(AppLocale("gu"));
  // The braces copy both catalogues into a temporary list that lasts for the loop.
  for (const AppLocalizations& l : {hi, gu}) {
    EXPECT_TRUE(l.changelogReleasedOn("DATE").startsWith("DATE")) << l.localeName().toStdString();
    EXPECT_TRUE(l.authVerificationEmailSent("a@b.c").startsWith("a@b.c"));
    EXPECT_TRUE(l.onboardingResendAvailableIn("1:35").startsWith("1:35"));
  }
  // Hindi names the place before the time, the reverse of the English sentence, from the same
  // argument order.
  EXPECT_EQ(hi.remindersDefaultTitleForEntity("Lisbon", "9:00"),
            QString::fromUtf8("Lisbon के लिए 9:00 बजे हैं"));
  EXPECT_EQ(lookupAppLocalizations(AppLocale("ar")).entityEditSystemTitle("Lisbon"),
            QString::fromUtf8("تعديل Lisbon"));
}

TEST(LocaleLookupTest, LanguageNeutralTextsAreTheSameEverywhere) {
  const AppLocalizations en = lookupAppLocalizations(AppLocale("en"));
  // Walking the supported list also proves that lookup succeeds for each entry, since an
  // unsupported language would throw here.
  for (const AppLocale& locale : appSupportedLocales()) {
    const AppLocalizations l = lookupAppLocalizations(locale);
    EXPECT_EQ(l.appName(), "Meridale");
    EXPECT_EQ(l.settingsVersionFooter("1.0"), "MERIDALE 1.0");
    EXPECT_EQ(l.settingsVersionLabel("1.0"), "v1.0");
    // Compared with the English result instead of a literal, so the shared format is free to
    // change as long as it changes for all locales.
    EXPECT_EQ(l.remindersTargetTime("Jan 5", "9:00"), en.remindersTargetTime("Jan 5", "9:00"));
    const QString consent = l.authEmailFormConsent();
    // Exactly one of each marker must survive translation; a dropped or doubled one fails. Their
    // order is not checked.
    EXPECT_EQ(consent.count(QChar(1)), 1) << locale.toString();
    EXPECT_EQ(consent.count(QChar(2)), 1) << locale.toString();
  }
}

// Only a count of 1 takes the singular. 0 and 21 take the plural, so the last digit has no say.
TEST(PluralTest, EnglishForms) {
  const AppLocalizations en = lookupAppLocalizations(AppLocale("en"));
  EXPECT_EQ(en.entityTagCount(0, "0"), "0 tags");
  EXPECT_EQ(en.entityTagCount(1, "1"), "1 tag");
  EXPECT_EQ(en.entityTagCount(2, "2"), "2 tags");
  EXPECT_EQ(en.entityTagCount(21, "21"), "21 tags");
  EXPECT_EQ(en.entityUiTimezoneCount(1, "1"), "1 timezone");
  EXPECT_EQ(en.entityUiTimezoneCount(3, "3"), "3 timezones");
}

// For counts from 3 up, the last two digits decide: 3 and 10 give few, 11 and 99 give many. 100
// leaves 0 and 102 leaves 2, and both fall to other, not to the forms for the plain counts 0 and
// 2.
TEST(PluralTest, ArabicForms) {
  const AppLocalizations ar = lookupAppLocalizations(AppLocale("ar"));
  struct Case {
    int count;
    const char* countText;
    const char* expected;
  };
  // The display text carries Arabic-Indic digits; the count alone picks the form.
  for (const Case& c : std::vector<Case>{
           {0, "٠", "٠ وسوم"},       // zero
           {1, "١", "١ وسم"},        // one
           {2, "٢", "٢ وسمان"},      // two
           {3, "٣", "٣ وسوم"},       // few
           {10, "١٠", "١٠ وسوم"},    // few
           {11, "١١", "١١ وسمًا"},    // many
           {99, "٩٩", "٩٩ وسمًا"},    // many
           {100, "١٠٠", "١٠٠ وسم"},  // other
           {102, "١٠٢", "١٠٢ وسم"},  // other
       }) {
    // The count and its display text travel separately, and the text must appear with its digits
    // unchanged.
    EXPECT_EQ(ar.entityTagCount(c.count, QString::fromUtf8(c.countText)),
              QString::fromUtf8(c.expected))
        << c.count;
  }
}

}  // namespace
}  // namespace meridale
