/*
 * Tests SettingsContext without any page, by calling its methods and checking the box, the signals
 * and the calls that reach its services. Each test gets a new in-memory box and sets the services
 * it needs as lambdas that record or fail on demand. The context is one shared instance, so SetUp
 * and TearDown reset its services. Work done in coroutines may end later, so such tests drain the
 * event loop or wait before they check.
 */
#include <gtest/gtest.h>

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QSignalSpy>

#include <stdexcept>

#include <test_support/event_loop.h>

#include "box_store/box_store.h"
#include "l10n/locale_controller.h"
#include "settings/app_settings.h"
#include "settings/settings_context.h"
#include "settings/settings_keys.h"
#include "tazel_storage/preferences_store.h"

namespace meridale {
namespace {

using testing::drainEvents;

class SettingsContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    boxes = BoxStore::inMemory();
    // The box belongs to boxes; this pointer is valid as long as boxes lives.
    box = &boxes->openBox("settings");
    AppSettings::instance()->setBox(box);
    context()->setServices({});
  }
  void TearDown() override {
    // The services refer to variables of the test that has just ended, so they are dropped before
    // the remaining events are handled.
    context()->setServices({});
    context()->setThemeModeStore(nullptr);
    AppSettings::instance()->setBox(nullptr);
    drainEvents();
  }
  static SettingsContext* context() { return SettingsContext::instance(); }

  std::unique_ptr<BoxStore> boxes;
  Box* box = nullptr;
};

TEST_F(SettingsContextTest, ChoosingArabicStoresItAndTurnsTheTextsRightToLeft) {
  EXPECT_EQ(context()->texts().value("settingsLanguageTitle"), "Language");
  EXPECT_FALSE(context()->rightToLeft());
  EXPECT_FALSE(context()->languageBadge());
  QSignalSpy texts(context(), &SettingsContext::textsChanged);

  ASSERT_TRUE(context()->selectLanguage("ar"));
  EXPECT_EQ(settings::localePreference.read(*box), "ar");
  // At least one signal is required; how many a change of language emits is left open.
  EXPECT_GE(texts.count(), 1);
  EXPECT_EQ(context()->texts().value("settingsLanguageTitle"), QString::fromUtf8("اللغة"));
  EXPECT_TRUE(context()->rightToLeft());
  EXPECT_TRUE(context()->languageBadge());
  EXPECT_EQ(context()->languageName(), QString::fromUtf8("العربية"));

  // An unknown code changes nothing.
  EXPECT_FALSE(context()->selectLanguage("xx"));
  EXPECT_EQ(settings::localePreference.read(*box), "ar");
  // Back to the system's language: English here.
  ASSERT_TRUE(context()->selectLanguage(""));
  EXPECT_FALSE(context()->rightToLeft());
  EXPECT_FALSE(context()->languageBadge());
}

// The program's controller: the language page's row names the new choice once it is taken.
TEST_F(SettingsContextTest, TheChosenLanguagesNameIsShownWithItsTexts) {
  LocaleController controller(*box);
  context()->setLocaleController(&controller);
  QString shown;
  // The name is read inside the signal handler, not afterwards. If the signal came before the
  // controller held the new choice, shown would still be the old name.
  const auto follow = QObject::connect(context(), &SettingsContext::textsChanged,
                                       [&] { shown = context()->languageName(); });
  ASSERT_TRUE(context()->selectLanguage("hi"));
  EXPECT_EQ(shown, QString::fromUtf8("हिन्दी"));
  ASSERT_TRUE(context()->selectLanguage(""));
  EXPECT_EQ(shown, "System default");
  // The handler writes to a local variable while the context lives on, so the connection must end
  // with the test.
  QObject::disconnect(follow);
  context()->setLocaleController(nullptr);
}

TEST_F(SettingsContextTest, LanguageRowsMarkTheChoiceAndSayWhenNothingMatches) {
  box->put("locale_preference", "de");
  // Blanks and case don't count in the search: "  DEUTSCH " finds the single row Deutsch, which is
  // marked as selected because the box holds de. The row for the system's language does not match
  // and is left out.
  const QVariantMap rows = context()->languageRows("  DEUTSCH ");
  EXPECT_FALSE(rows.value("systemShown").toBool());
  const QVariantList list = rows.value("rows").toList();
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].toMap().value("code"), "de");
  EXPECT_TRUE(list[0].toMap().value("selected").toBool());
  EXPECT_EQ(list[0].toMap().value("title"), "Deutsch");

  const QVariantMap none = context()->languageRows("zzzz");
  EXPECT_FALSE(none.value("systemShown").toBool());
  EXPECT_TRUE(none.value("rows").toList().isEmpty());
}

TEST_F(SettingsContextTest, OneSignOutAtATimeAndItsFailureStaysInside) {
  int calls = 0;
  QPromise<void> release;
  QFuture<void> running = release.future();
  bool fail = false;
  SettingsContext::Services services;
  // Counts the call before it waits, so a second call shows up even while the first is held. The
  // fail flag is read after the wait, and so decides how the call ends.
  services.signOut = [&](bool) -> QCoro::Task<void> {
    ++calls;
    QFuture<void> wait = running;
    co_await wait;
    if (fail) throw std::runtime_error("auth refused");
  };
  context()->setServices(services);
  release.start();

  context()->signOut(false);
  EXPECT_TRUE(context()->signingOut());
  // Ignored while the first is still waiting, so calls stays at 1.
  context()->signOut(false);
  EXPECT_EQ(calls, 1);
  release.finish();
  EXPECT_TRUE(testing::waitUntil([] { return !context()->signingOut(); }));

  // A sign-out that throws frees the button again.
  fail = true;
  // The promise is already finished, so this call doesn't hang but goes on to throw. The exception
  // must not reach the test, and signingOut must become false again.
  context()->signOut(true);
  EXPECT_TRUE(testing::waitUntil([] { return !context()->signingOut(); }));
  EXPECT_EQ(calls, 2);
}

// The sign-out confirmation says how many changes have not reached the cloud and that they go
// at the next sign-in; none: nothing.
TEST_F(SettingsContextTest, TheSignOutConfirmationCountsTheChangesNotInTheCloudYet) {
  int pending = 0;
  SettingsContext::Services services;
  // Captured by reference, so each notice asks for the current number: 0 gives an empty text, 1
  // the singular and 3 the plural.
  services.pendingCloudWrites = [&] { return pending; };
  context()->setServices(services);
  EXPECT_EQ(context()->pendingWritesNotice(), QString());
  pending = 1;
  EXPECT_EQ(context()->pendingWritesNotice(),
            QStringLiteral("1 change has not reached the cloud yet. It stays on this computer and "
                           "is sent the next time you sign in to this account."));
  pending = 3;
  EXPECT_EQ(context()->pendingWritesNotice(),
            QStringLiteral("3 changes have not reached the cloud yet. They stay on this computer "
                           "and are sent the next time you sign in to this account."));
}

TEST_F(SettingsContextTest, TrayAndWidgetActionsReportOnlyWhatHappened) {
  std::vector<std::pair<std::string, bool>> events;
  bool trayFails = true;
  bool widgetsRefreshed = false;
  SettingsContext::Services services;
  services.toggleSystemTray = [&](bool) -> QCoro::Task<void> {
    if (trayFails) throw std::runtime_error("no tray");
    co_return;
  };
  services.logEvent = [&](std::string name, bool value) { events.emplace_back(name, value); };
  services.refreshWidgets = [&]() -> QCoro::Task<bool> { co_return widgetsRefreshed; };
  context()->setServices(services);
  QSignalSpy snack(context(), &SettingsContext::snackBar);

  // The tray service throws here. The busy state must end all the same, and no event may be logged
  // for a change that did not happen.
  context()->setSystemTray(true);
  drainEvents();
  EXPECT_FALSE(context()->trayBusy());
  EXPECT_TRUE(events.empty());
  trayFails = false;
  context()->setSystemTray(true);
  drainEvents();
  // A single entry proves that the failed first try was not logged later either.
  EXPECT_EQ(events, (std::vector<std::pair<std::string, bool>>{{"system_tray_toggle", true}}));

  // The service answers false at first, meaning that nothing was refreshed, so no message may
  // appear. Just the second call, answered with true, shows one.
  context()->refreshWidgets();
  drainEvents();
  EXPECT_EQ(snack.count(), 0);
  widgetsRefreshed = true;
  context()->refreshWidgets();
  drainEvents();
  ASSERT_EQ(snack.count(), 1);
  EXPECT_EQ(snack[0][0].toString(), "Widgets refreshed successfully!");
}

TEST_F(SettingsContextTest, VolumeIsStoredOnItsStepsAndSilenceTicksNothing) {
  std::vector<double> ticks;
  SettingsContext::Services services;
  services.playTick = [&](double volume) { ticks.push_back(volume); };
  context()->setServices(services);
  context()->setSoundVolume(0.43);
  // 0.43 is stored as 0.45, the nearest multiple of 0.05.
  EXPECT_DOUBLE_EQ(settings::sliderSoundVolume.read(*box), 0.45);
  context()->setSoundVolume(0);
  EXPECT_EQ(settings::sliderSoundVolume.read(*box), 0.0);
  // A volume of 0 is stored like any other but plays no tick, and the one tick heard has the
  // stored volume 0.45, not the 0.43 passed in.
  EXPECT_EQ(ticks, std::vector<double>{0.45});
  EXPECT_EQ(context()->percent(0), "0%");
  EXPECT_EQ(context()->percent(0.45), "45%");
}

TEST_F(SettingsContextTest, DensityResetsTheThemeModeAndTagModeFollowsAtOnce) {
  // The preferences are empty, so mode and default both start as dark.
  ThemeModeStore theme(PreferencesStore::inMemory());
  int rebuilt = 0;
  theme.setRebuildThemes([&] { ++rebuilt; });
  context()->setThemeModeStore(&theme);
  context()->setThemeMode(0);
  EXPECT_EQ(theme.mode(), ThemeMode::light);
  // A new density resets the theme: the rebuild callback runs once and the mode goes from light
  // back to the default, dark.
  context()->setVisualDensity(-4);
  EXPECT_EQ(settings::visualDensity.read(*box), -4);
  EXPECT_EQ(rebuilt, 1);
  EXPECT_EQ(theme.mode(), ThemeMode::dark);
  context()->setVisualDensity(9);
  // A density of 9 is refused rather than cut to 4, so the box keeps -4.
  EXPECT_EQ(settings::visualDensity.read(*box), -4);

  QSignalSpy mode(context(), &SettingsContext::tagClockModeChanged);
  context()->setTagClockMode("median");
  EXPECT_EQ(context()->tagClockMode(), "median");
  EXPECT_EQ(mode.count(), 1);
  EXPECT_EQ(settings::tagClockMode.read(*box), "median");
  context()->setTagClockMode("mode");
  // "mode" is not an accepted value, so the earlier choice stays stored.
  EXPECT_EQ(settings::tagClockMode.read(*box), "median");
}

}  // namespace
}  // namespace meridale
