/*
 * Exercises the user's language choice from its stored code to the controller that keeps it. A
 * preference converts between code, locale and names, and the controller reads its code from the
 * settings box, writes changes back and signals them. The controller tests hold to one order: the
 * store is written first, then the current choice changes and listeners are told, so a failed
 * write leaves both sides as they were.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include "qstring_printer.h"

#include "box_store/box_store.h"
#include "l10n/locale_controller.h"
#include "l10n/locale_lookup.h"
#include "l10n/locale_preference.h"

namespace meridale {
namespace {

using LP = LocalePreference;

// Codes are matched exactly, including case. Brazilian Portuguese is stored as "pt", so "pt_BR" is
// unknown, and anything unknown, empty or absent means system.
TEST(LocalePreferenceTest, FromStorage) {
  struct Case {
    std::optional<std::string_view> stored;
    LP expected;
  };
  for (const Case& c : std::vector<Case>{
           {std::nullopt, LP::system},
           {"system", LP::system},
           {"hi", LP::hindi},
           {"en_GB", LP::englishUK},
           {"pt", LP::portugueseBR},
           {"pt_PT", LP::portuguesePT},
           {"zh_Hant", LP::chineseHant},
           {"pt_BR", LP::system},
           {"EN_GB", LP::system},
           {"zh_hant", LP::system},
           {"", LP::system},
           {"klingon", LP::system},
       }) {
    EXPECT_EQ(LP::fromStorage(c.stored), c.expected) << (c.stored ? *c.stored : "none");
  }
}

TEST(LocalePreferenceTest, MembersAreCompleteAndRoundTrip) {
  // The 52 include system, which has neither a locale nor a native name.
  ASSERT_EQ(LP::values().size(), 52u);
  for (LP p : LP::values()) {
    // A member whose code did not read back to itself would be lost at the next start.
    EXPECT_EQ(LP::fromStorage(p.storageCode()), p) << p.toString();
    EXPECT_EQ(p.nativeName().has_value(), p != LP::system);
    if (auto locale = p.locale()) {
      // Every member selects a supported locale.
      EXPECT_EQ(resolveAppLocale(locale, {}), *locale) << p.toString();
    }
  }
  EXPECT_FALSE(LP(LP::system).locale());
  EXPECT_EQ(LP(LP::chineseHant).locale(), AppLocale::withScript("zh", "Hant"));
  EXPECT_EQ(LP(LP::portugueseBR).locale(), AppLocale("pt"));
  EXPECT_EQ(LP(LP::englishIN).toString(), "LocalePreference.englishIN");
}

// displayName gives a language in its own words whatever catalogue is passed, with system as the
// translated exception; localizedName gives it in the catalogue's language.
TEST(LocalePreferenceTest, Names) {
  const AppLocalizations en = lookupAppLocalizations(AppLocale("en"));
  EXPECT_EQ(LP(LP::system).displayName(en), "System default");
  EXPECT_EQ(LP(LP::german).displayName(en), "Deutsch");
  EXPECT_EQ(LP(LP::german).localizedName(en), "German");
  EXPECT_EQ(LP(LP::englishUS).localizedName(en), "English (United States)");
}

TEST(LocalePreferenceTest, Matches) {
  const AppLocalizations en = lookupAppLocalizations(AppLocale("en"));
  // Collects the hits in the order of values(), so the lists expected below depend on that order
  // too.
  const auto matching = [&](const char* query) {
    std::vector<LP> out;
    for (LP p : LP::values())
      if (p.matches(QString::fromUtf8(query), en)) out.push_back(p);
    return out;
  };
  EXPECT_EQ(matching("").size(), 52u);
  // The searched text is lower case and the query is not folded, so a capital G finds nothing;
  // callers have to lower-case what the user typed.
  EXPECT_TRUE(matching("German").empty());  // the query is compared as given
  // Hindi and Gujarati are found by country as well as by name.
  EXPECT_EQ(matching("india"), (std::vector<LP>{LP::hindi, LP::gujarati, LP::englishIN}));
  EXPECT_EQ(matching("usa"), (std::vector<LP>{LP::englishUS}));
  // The hyphenated form of a code is searchable, and the underscore form is too, as "zh_hant"
  // shows further down.
  EXPECT_EQ(matching("en-"), (std::vector<LP>{LP::englishUS, LP::englishUK, LP::englishAU,
                                              LP::englishIN, LP::englishCA}));
  EXPECT_EQ(matching("deutsch"), (std::vector<LP>{LP::german}));
  EXPECT_EQ(matching("français (ca"), (std::vector<LP>{LP::frenchCA}));
  EXPECT_EQ(matching("zh_hant"), (std::vector<LP>{LP::chineseHant}));
  EXPECT_EQ(matching("日本"), (std::vector<LP>{LP::japanese}));
  EXPECT_EQ(matching("system"), (std::vector<LP>{LP::system}));
  // The same native name matches whatever the catalogue's language.
  const AppLocalizations ar = lookupAppLocalizations(AppLocale("ar"));
  EXPECT_TRUE(LP(LP::greek).matches(QStringLiteral("ελληνικά"), ar));
}

// Gives each test a fresh in-memory store, so no choice leaks from one test to the next. The box
// reference is initialised from the store, which therefore has to be declared first.
class LocaleControllerTest : public ::testing::Test {
 protected:
  std::unique_ptr<BoxStore> store = BoxStore::inMemory();
  Box& settings = store->openBox("settings");
};

TEST_F(LocaleControllerTest, StartsFromTheStoredChoice) {
  // A new controller is built for each check because the subject is what it reads at construction.
  EXPECT_EQ(LocaleController(settings).preference(), LP::system);
  EXPECT_FALSE(LocaleController::persistedLocale(settings));

  settings.put("locale_preference", "en_GB");
  EXPECT_EQ(LocaleController(settings).preference(), LP::englishUK);
  EXPECT_EQ(LocaleController::persistedLocale(settings), AppLocale("en", "GB"));

  settings.put("locale_preference", "pt_BR");  // unknown: system, entry left alone
  EXPECT_EQ(LocaleController(settings).preference(), LP::system);
  EXPECT_FALSE(LocaleController::persistedLocale(settings));
  // Reading an unknown code must not overwrite it with the fallback.
  EXPECT_EQ(settings.get("locale_preference"), Json("pt_BR"));

  // A value of another JSON type is treated like an unknown code and does not throw.
  settings.put("locale_preference", 3);  // not a string
  EXPECT_EQ(LocaleController(settings).preference(), LP::system);
}

TEST_F(LocaleControllerTest, SetPreferenceStoresThenNotifies) {
  LocaleController controller(settings);
  std::vector<Json> storedWhenNotified;
  // The slot reads the box while the signal is being delivered, so the recorded values show that
  // the write had already happened.
  QObject::connect(&controller, &LocaleController::changed,
                   [&] { storedWhenNotified.push_back(settings.get("locale_preference")); });

  controller.setPreference(LP::german);
  controller.setPreference(LP::german);  // already current: no write, no notice
  controller.setPreference(LP::chineseHant);

  // Three calls give two entries, because the repeated choice is skipped.
  EXPECT_EQ(storedWhenNotified, (std::vector<Json>{"de", "zh_Hant"}));
  EXPECT_EQ(controller.preference(), LP::chineseHant);
  EXPECT_EQ(LocaleController::persistedLocale(settings), AppLocale::withScript("zh", "Hant"));
}

TEST_F(LocaleControllerTest, ResetToSystemDeletesAndNotifiesOnlyOnChange) {
  // An unknown code reads as system while its entry still exists, which separates deleting the
  // entry from changing the choice.
  settings.put("locale_preference", "klingon");
  LocaleController controller(settings);
  int notices = 0;
  QObject::connect(&controller, &LocaleController::changed, [&] { ++notices; });

  controller.resetToSystem();  // already system: entry deleted, nobody told
  EXPECT_FALSE(settings.containsKey("locale_preference"));
  EXPECT_EQ(notices, 0);

  controller.setPreference(LP::arabic);
  controller.resetToSystem();
  // One notice for choosing Arabic and one for the reset that really changed something.
  EXPECT_EQ(notices, 2);
  EXPECT_EQ(controller.preference(), LP::system);
  EXPECT_FALSE(settings.containsKey("locale_preference"));
}

// A settings store on disk whose writes can be made to fail: a trigger added through a second
// connection aborts every write of the box store's table.
class FailingSettings {
 public:
  // Members are initialised in declaration order: the directory must exist before the path is
  // formed, and the path before the store opens it.
  FailingSettings() : path_(dir_.filePath("settings.db")) { store_ = BoxStore::open(path_); }
  Box& settings() { return store_->openBox("settings"); }
  // Calls must alternate, true then false: creating a trigger twice or dropping a missing one is
  // an SQL error. The fatal check inside leaves only this helper, not the calling test.
  void failWrites(bool fail) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.toUtf8().constData(), &db), SQLITE_OK);
    const char* sql =
        fail ? "CREATE TRIGGER no_insert BEFORE INSERT ON entries BEGIN "
               "SELECT RAISE(ABORT, 'disk is read-only'); END;"
               "CREATE TRIGGER no_update BEFORE UPDATE ON entries BEGIN "
               "SELECT RAISE(ABORT, 'disk is read-only'); END;"
               "CREATE TRIGGER no_delete BEFORE DELETE ON entries BEGIN "
               "SELECT RAISE(ABORT, 'disk is read-only'); END;"
             : "DROP TRIGGER no_insert; DROP TRIGGER no_update; DROP TRIGGER no_delete;";
    // The error text belongs to the connection and has to be read before it is closed.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

 private:
  // Destroyed last, after the store declared below it has let go of the database, because removing
  // the directory deletes the file.
  QTemporaryDir dir_;
  QString path_;
  std::unique_ptr<BoxStore> store_;
};

TEST(LocaleControllerFailedWriteTest, KeepsChoiceAndStoreTogetherAndRetries) {
  FailingSettings disk;
  Box& settings = disk.settings();
  LocaleController controller(settings);
  // Saved while writes still work, so there is an earlier choice to fall back to; it also comes
  // before the connection and is not counted.
  controller.setPreference(LP::german);
  int notices = 0;
  QObject::connect(&controller, &LocaleController::changed, [&] { ++notices; });

  disk.failWrites(true);
  // The error reaches the caller, and the controller must not have taken up French by then.
  EXPECT_THROW(controller.setPreference(LP::french), BoxStoreError);
  EXPECT_EQ(controller.preference(), LP::german);
  // A reset deletes the entry, which is why deletes are blocked as well as inserts and updates.
  EXPECT_THROW(controller.resetToSystem(), BoxStoreError);
  EXPECT_EQ(controller.preference(), LP::german);
  EXPECT_EQ(settings.getString("locale_preference"), "de");
  EXPECT_EQ(notices, 0);

  // Choosing again once the store can be written is not a no-op.
  disk.failWrites(false);
  // Had the failed attempt left French as the current choice, this call would return early and
  // "de" would stay stored.
  controller.setPreference(LP::french);
  EXPECT_EQ(controller.preference(), LP::french);
  EXPECT_EQ(settings.getString("locale_preference"), "fr");
  controller.resetToSystem();
  EXPECT_EQ(controller.preference(), LP::system);
  EXPECT_FALSE(settings.containsKey("locale_preference"));
  // One for French and one for the reset; the failed attempts added none.
  EXPECT_EQ(notices, 2);
}

}  // namespace
}  // namespace meridale
