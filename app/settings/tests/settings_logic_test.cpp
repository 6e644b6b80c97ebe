/*
 * Tests settings logic that needs no window: the version text, the language search, the theme mode
 * and the time-zone problem report. Most cases hand plain values to a function and compare the
 * returned text or list, with interface texts looked up by locale tag through one helper. The
 * theme store differs because it keeps state: it saves to preferences that a second instance then
 * reads. One test opens the program's own store with the data directory redirected, and there the
 * order of set-up and clean-up matters.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrlQuery>

#include <algorithm>

#include "l10n/locale_lookup.h"
#include "settings/language_list.h"
#include "settings/package_version.h"
#include "settings/portal_color_scheme.h"
#include "settings/theme_mode.h"
#include "settings/timezone_report.h"
#include "tazel_storage/preferences_store.h"

namespace meridale {
namespace {

// The parse result is dereferenced without a check, so pass only tags that AppLocale::parse
// accepts, such as "en" or "en_US".
AppLocalizations texts(const char* locale) {
  return lookupAppLocalizations(*AppLocale::parse(locale));
}

// The flag asks for the build number, but an empty one takes its brackets away too: {"1.2.3", ""}
// gives "v1.2.3", not "v1.2.3 ()". A pending or failed request gives a message in place of a
// number.
TEST(PackageVersionText, FollowsTheRequestAndTheBuildNumber) {
  using S = PackageInfoSnapshot::State;
  struct Case {
    PackageInfoSnapshot snapshot;
    bool withBuild;
    const char* expected;
  };
  const Case cases[] = {
      {{S::done, {"1.2.3", "45"}}, true, "v1.2.3 (45)"},
      {{S::done, {"1.2.3", "45"}}, false, "v1.2.3"},
      {{S::done, {"1.2.3", ""}}, true, "v1.2.3"},
      {{S::pending, {}}, true, "Checking..."},
      {{S::failed, {}}, false, "Unavailable"},
  };
  const AppLocalizations en = texts("en");
  for (const auto& c : cases) {
    EXPECT_EQ(packageVersionText(c.snapshot, en, c.withBuild), c.expected) << c.expected;
  }
  // A default-made snapshot reads like a pending one, so the footer has a text before a version is
  // known.
  EXPECT_EQ(en.settingsVersionFooter(packageVersionText({}, en)), "MERIDALE Checking...");
}

// Both inputs count: under the Hindi interface the system preference shows no badge, while an
// explicit Hindi preference does.
TEST(LanguageBadge, ShownOnlyWhereTheRowIsNotCalledLanguage) {
  struct Case {
    LocalePreference preference;
    const char* interface;
    bool badge;
  };
  const Case cases[] = {
      {LocalePreference::system, "hi", false},
      {LocalePreference::hindi, "hi", true},
      {LocalePreference::englishUS, "en_US", false},
      {LocalePreference::arabic, "ar", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(showsLanguageBadge(c.preference, texts(c.interface)), c.badge) << c.interface;
  }
}

// Three spaces normalise to an empty query, so they must list the same 51 languages as no text at
// all. The system row is reported through its own flag and must not turn up in the list as well.
TEST(LanguageSheet, AnEmptyQueryListsEveryLanguageSortedAfterTheSystemRow) {
  const AppLocalizations en = texts("en");
  for (const QString& blank : {QString(), QStringLiteral("   ")}) {
    const LanguageFilter all = filterLanguages(normalizeLanguageQuery(blank), en);
    EXPECT_TRUE(all.systemShown);
    ASSERT_EQ(all.languages.size(), 51u);
    // Rebuilds the key the list must be sorted by: the secondary name where there is one, else the
    // display name in the interface language.
    const auto key = [&](LocalePreference p) {
      return p.secondaryName().value_or(p.displayName(en));
    };
    EXPECT_TRUE(std::is_sorted(all.languages.begin(), all.languages.end(),
                               [&](auto a, auto b) { return key(a) < key(b); }));
    EXPECT_EQ(std::count(all.languages.begin(), all.languages.end(), LocalePreference::system), 0);
  }
}

// The filter is given text that is already trimmed and lower-cased, so "  DEUTSCH " goes through
// normalizeLanguageQuery first. The search reaches native names: "deutsch" finds German under an
// English interface. The system row is matched against the query too, which is why it is hidden
// here and shown for "System".
TEST(LanguageSheet, QueriesAreTrimmedAndLowerCased) {
  const AppLocalizations en = texts("en");
  EXPECT_EQ(normalizeLanguageQuery("  DeUTsch \t"), "deutsch");
  const auto shouted = filterLanguages(normalizeLanguageQuery("  DEUTSCH "), en);
  const auto plain = filterLanguages("deutsch", en);
  EXPECT_EQ(shouted.languages, plain.languages);
  EXPECT_EQ(plain.languages, std::vector<LocalePreference>{LocalePreference::german});
  EXPECT_FALSE(plain.systemShown);

  // Only the system row, and nothing at all.
  const auto systemOnly = filterLanguages(normalizeLanguageQuery("System"), en);
  EXPECT_TRUE(systemOnly.systemShown);
  EXPECT_TRUE(systemOnly.languages.empty());
  const auto none = filterLanguages("zzzz", en);
  EXPECT_FALSE(none.systemShown);
  EXPECT_TRUE(none.languages.empty());
}

TEST(LanguageSheet, SubtitlesAndTheSystemBadge) {
  EXPECT_EQ(languageRowSubtitle(LocalePreference::german, texts("en")), QString("German"));
  // A language whose name in the interface is its native name has no second line.
  EXPECT_EQ(languageRowSubtitle(LocalePreference::hindi, texts("hi")), std::nullopt);
  EXPECT_FALSE(showsSystemDefaultBadge(texts("en")));
  EXPECT_TRUE(showsSystemDefaultBadge(texts("ar")));
}

// Unusable input (absent, empty, not JSON, an array, mode 7) gives no saved mode, while an empty
// object is valid and gives light. Modes are stored as numbers: 0 is light, 1 dark, 2 system. When
// default_theme_mode is missing the default takes the same mode, so {"theme_mode":2} reads as
// system for both.
TEST(ThemePreferences, ReadAndWrittenInTheStoredForm) {
  using M = ThemeMode;
  struct Case {
    std::optional<std::string_view> stored;
    std::optional<SavedThemeMode> expected;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"not json", std::nullopt},
      {"[1]", std::nullopt},
      {R"({"theme_mode":7})", std::nullopt},
      {"{}", SavedThemeMode{M::light, M::light}},
      {R"({"theme_mode":2})", SavedThemeMode{M::system, M::system}},
      {R"({"theme_mode":1,"default_theme_mode":1})", SavedThemeMode{M::dark, M::dark}},
      {R"({"theme_mode":0,"default_theme_mode":1})", SavedThemeMode{M::light, M::dark}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseThemePreferences(c.stored), c.expected) << c.stored.value_or("(absent)");
  }
  // Compared as text, so the key order and the lack of spaces are part of the check.
  EXPECT_EQ(themePreferencesJson({M::dark, M::dark}), R"({"theme_mode":1,"default_theme_mode":1})");
}

TEST(ThemeModeStore, StartsDarkWithoutASavedModeAndResetReturnsThere) {
  auto preferences = PreferencesStore::inMemory();
  {
    ThemeModeStore store(preferences);
    EXPECT_EQ(store.mode(), ThemeMode::dark);
    EXPECT_TRUE(store.darkInEffect());
    int rebuilt = 0;
    store.setRebuildThemes([&] { ++rebuilt; });
    store.setMode(ThemeMode::light);
    EXPECT_FALSE(store.darkInEffect());
    // Choosing light changes only the mode; the default saved beside it stays dark.
    EXPECT_EQ(ThemeModeStore::readSaved(*preferences),
              (SavedThemeMode{ThemeMode::light, ThemeMode::dark}));
    store.reset();
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(store.mode(), ThemeMode::dark);
    store.setMode(ThemeMode::system);
    // In system mode the answer follows setSystemDark, which has not been called yet, so the
    // result is not dark.
    EXPECT_FALSE(store.darkInEffect());
    store.setSystemDark(true);
    EXPECT_TRUE(store.darkInEffect());
  }
  // The next start reads what was saved.
  ThemeModeStore again(preferences);
  // The first store ended with its block, so this one can learn the mode only from the shared
  // preferences, where the last setMode(system) left it.
  EXPECT_EQ(again.mode(), ThemeMode::system);
  EXPECT_EQ(again.defaultMode(), ThemeMode::dark);
}

TEST(ThemeModeStore, TheProgramsFollowsTheDesktopsBrightness) {
  QTemporaryDir data;
  const QByteArray before = qgetenv("XDG_DATA_HOME");
  // Has to come before the store opens, so that what it keeps under the XDG data directory lands
  // in the temporary one.
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  auto store = ThemeModeStore::openForProgram({});
  store->setMode(ThemeMode::system);
  // What the portal tells, as its change signal brings it.
  auto* portal = store->findChild<PortalColorScheme*>();
  // The portal object is a child of the store. Its signal is sent by hand, so the desktop's real
  // setting need not change, and darkInEffect() follows it because the mode was set to system.
  ASSERT_NE(portal, nullptr);
  emit portal->prefersDarkChanged(true);
  EXPECT_TRUE(store->darkInEffect());
  emit portal->prefersDarkChanged(false);
  EXPECT_FALSE(store->darkInEffect());
  // The store goes first, while the temporary directory still exists and the variable still points
  // to it; the directory is removed only when the test returns.
  store.reset();
  qputenv("XDG_DATA_HOME", before);
}

// Lines are matched together with the newlines around them, so a label must start its line and the
// value must end it. Facts left unset appear as "Unavailable": here the system value, and the
// stack trace, which closes the body without a final newline.
TEST(TimezoneReport, CarriesTheZoneFactsAndNothingPersonal) {
  TimezoneReportFacts facts;
  facts.detectedZone = "Europe/Lisbon";
  facts.appVersion = "1.2.3+45";
  facts.operatingSystem = "Debian GNU/Linux 12";
  facts.errorDescription = "The returned timezone cannot be used.";
  const QString body = buildTimezoneIssueBody(facts);
  // Four newlines leave three empty lines for the user's own words.
  EXPECT_TRUE(body.startsWith("Please describe what happened:\n\n\n\n"));
  EXPECT_TRUE(body.contains("\nSystem timezone value: Unavailable\n"));
  EXPECT_TRUE(body.contains("\nDetected timezone: Europe/Lisbon\n"));
  EXPECT_TRUE(body.contains("\nApp version: 1.2.3+45\n"));
  EXPECT_TRUE(body.contains("\nError: The returned timezone cannot be used.\n"));
  EXPECT_TRUE(body.endsWith("\nStack trace:\nUnavailable"));
  for (const char* personal : {"mail", "User", "computerName", "userName", "registeredOwner",
                               "productId", "deviceId", "Device info"}) {
    EXPECT_FALSE(body.contains(personal)) << personal;
  }
  facts.systemValue = "Mars/Olympus";
  EXPECT_TRUE(buildTimezoneIssueBody(facts).contains("\nSystem timezone value: Mars/Olympus\n"));
}

// Characters with a meaning in a query must be escaped inside the body: a bare & would start a new
// item and cut the body off after "Line one ". So "a+b=c?" becomes a%2Bb%3Dc%3F, a space %20 and a
// newline %0A, and decoding gives the original text back.
TEST(TimezoneReport, MailLinkEncodesSubjectAndBodyAsComponents) {
  const QString body = "Line one & two\nSystem timezone value: a+b=c?";
  const QUrl url = buildTimezoneIssueMailtoUri(body, "support@example.com");
  const QByteArray encoded = url.toEncoded();
  EXPECT_TRUE(encoded.startsWith("mailto:support@example.com?subject="));
  EXPECT_TRUE(encoded.contains("subject=Meridale%20automatic%20timezone%20issue&body="));
  EXPECT_TRUE(encoded.contains("Line%20one%20%26%20two%0ASystem"));
  EXPECT_TRUE(encoded.contains("a%2Bb%3Dc%3F"));
  const QUrlQuery query(url);
  EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded), body);
  EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded),
            "Meridale automatic timezone issue");
}

}  // namespace
}  // namespace meridale
