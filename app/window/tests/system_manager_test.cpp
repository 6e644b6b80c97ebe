#include <gtest/gtest.h>

#include <tazel_logger_testing/log_recorder.h>
#include <QCoroTask>
#include <iostream>
#include <sstream>

#include "box_store/box_store.h"
#include "fakes.h"
#include "services/timer_source.h"
#include "window/app_window.h"
#include "window/system_manager.h"

namespace meridale {
namespace {

using testing::FakeScreens;
using testing::FakeTray;
using testing::FakeWindow;

// Runs a task that completes without the event loop; fails the test when it does not.
template <typename T>
T finish(QCoro::Task<T> task) {
  std::optional<T> result;
  std::exception_ptr failure;
  [](QCoro::Task<T> inner, std::optional<T>& out, std::exception_ptr& error) -> QCoro::Task<void> {
    try {
      out = co_await std::move(inner);
    } catch (...) {
      error = std::current_exception();
    }
  }(std::move(task), result, failure);
  if (failure) std::rethrow_exception(failure);
  if (!result) throw std::logic_error("the task did not finish");
  return *result;
}

// A task of no value as one of a value, for `finish`.
QCoro::Task<bool> done(QCoro::Task<void> task) {
  co_await std::move(task);
  co_return true;
}

class SystemManagerTest : public ::testing::Test {
 protected:
  SystemManagerTest() {
    screens.displays = {testing::screen("a", {0, 0, 1920, 1080}, {0, 0, 1920, 1040})};
    screens.cursor = {1000, 1060};
    window.addListener(&app.listener());
    general.put("is_first_run", false);
    finish(done(manager.init()));
  }
  ~SystemManagerTest() override { std::cout.rdbuf(console_); }

  std::unique_ptr<BoxStore> store = BoxStore::inMemory();
  Box& settings = store->openBox("settings");
  Box& general = store->openBox("general");
  FakeWindow window;
  FakeScreens screens;
  FakeTray tray;
  PlatformTrayHelper placement{screens};
  AppWindow app{window, placement, [this] { return &settings; }};
  std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
  std::vector<QString> routes;
  SystemManager manager{app,
                        createTrayIconBackend(tray, screens),
                        {.generalBox = [this] { return &general; },
                         .goTo = [this](const QString& to) { routes.push_back(to); },
                         .timers = timers}};

 private:
  std::ostringstream quiet_;
  std::streambuf* console_ = std::cout.rdbuf(quiet_.rdbuf());
};

TEST_F(SystemManagerTest, TheIconCarriesTheProgramIconTheNameAndThreeItems) {
  EXPECT_EQ(tray.iconPath, trayIconPath());
  EXPECT_EQ(tray.toolTip, "Meridale");
  ASSERT_EQ(tray.items().size(), 3u);
  EXPECT_EQ(tray.items()[0].label, "Toggle Window");
  EXPECT_EQ(tray.items()[1].label, "Preferences");
  EXPECT_EQ(tray.items()[2].label, "Quit");
  EXPECT_NE(tray.items()[0].id, tray.items()[1].id);

  tray.clickItem("Preferences");
  EXPECT_EQ(routes, std::vector<QString>{"/settings"});
  EXPECT_TRUE(window.visible);
  tray.clickItem("Quit");
  EXPECT_TRUE(window.closed);

  finish(done(manager.dispose()));
  EXPECT_TRUE(tray.destroyed);
  tray.pressLeft();  // nobody listens any more
  EXPECT_EQ(tray.popUps, 0);
}

TEST_F(SystemManagerTest, ClicksOnTheIconFollowTheMode) {
  struct Case {
    const char* what;
    bool trayMode;
    bool left;
    bool menu;
  };
  const Case cases[] = {
      {"regular, left", false, true, true},
      {"regular, right", false, false, true},
      {"tray, right", true, false, true},
      {"tray, left: the window", true, true, false},
  };
  for (const Case& c : cases) {
    settings.put("show_in_system_tray", c.trayMode);
    window.visible = false;
    const int before = tray.popUps;
    c.left ? tray.pressLeft() : tray.pressRight();
    EXPECT_EQ(tray.popUps - before, c.menu ? 1 : 0) << c.what;
    EXPECT_EQ(window.visible, !c.menu) << c.what;
  }
}

TEST_F(SystemManagerTest, TheTrayWindowIsDockedAtTheIconAndHiddenWhenFocused) {
  settings.put("show_in_system_tray", true);
  settings.put("should_preserve_window_position", false);
  tray.bounds = QRectF(1600, 1044, 24, 32);  // centre (1612, 1060)

  tray.pressLeft();
  EXPECT_EQ(window.bounds, QRectF(1432, 340, 360, 700));
  EXPECT_TRUE(window.visible);
  EXPECT_EQ(getSavedTrayPosition(settings), QPointF(1432, 340));
  EXPECT_EQ(settings.get("system_tray_edge"), 2);

  window.gainFocus();
  tray.pressLeft();
  EXPECT_FALSE(window.visible);

  // Bounds centred off every screen are not usable: the cursor stands in for the icon.
  window.loseFocus();
  tray.bounds = QRectF(5000, 5000, 24, 24);
  tray.pressLeft();
  EXPECT_EQ(window.bounds.topLeft(), QPointF(820, 340));
  // So do empty bounds.
  window.visible = false;
  tray.bounds = QRectF(1600, 1044, 0, 32);
  screens.cursor = {300, 1060};
  tray.pressLeft();
  EXPECT_EQ(window.bounds.topLeft(), QPointF(120, 340));
}

// The menu as the desktop runs it: it opens, takes the focus, closes, then runs the item.
void chooseFromMenu(FakeTray& tray, FakeWindow& window, const QString& label) {
  tray.pressRight();
  if (window.focused) window.loseFocus();
  tray.closeMenu();
  tray.clickItem(label);
}

TEST_F(SystemManagerTest, ToggleWindowInTheRegularModeRevealsTheWindowWhereItStands) {
  window.bounds = {100, 100, 400, 700};
  chooseFromMenu(tray, window, "Toggle Window");
  EXPECT_TRUE(window.visible);
  EXPECT_EQ(window.bounds, QRectF(100, 100, 400, 700));
  EXPECT_EQ(settings.get("system_tray_edge"), 2);  // still saved
  // Shown and focused when the menu opened: hidden, though the menu has the focus by now.
  window.gainFocus();
  chooseFromMenu(tray, window, "Toggle Window");
  EXPECT_FALSE(window.visible);
  // Shown but in the background when the menu opened: brought up.
  window.visible = true;
  chooseFromMenu(tray, window, "Toggle Window");
  EXPECT_TRUE(window.visible);
}

TEST_F(SystemManagerTest, TheTrayWindowStaysUnderItsOpenMenu) {
  settings.put("show_in_system_tray", true);
  settings.put("should_preserve_window_position", false);
  tray.pressLeft();
  window.gainFocus();
  ASSERT_TRUE(window.visible);

  // The menu takes the focus: no hiding while it is up; an item chosen leaves it to the item.
  tray.pressRight();
  EXPECT_EQ(tray.popUps, 1);
  window.loseFocus();
  EXPECT_TRUE(window.visible);
  tray.closeMenu();
  tray.clickItem("Preferences");
  timers->advance(SystemManager::kMenuFocusSettle);
  EXPECT_TRUE(window.visible);
  EXPECT_EQ(routes, std::vector<QString>{"/settings"});

  // Dismissed, with the focus given back: it stays; left for another window: it goes.
  for (bool focusBack : {true, false}) {
    window.gainFocus();
    tray.pressRight();
    window.loseFocus();
    tray.closeMenu();
    if (focusBack) window.gainFocus();
    timers->advance(SystemManager::kMenuFocusSettle);
    EXPECT_EQ(window.visible, focusBack) << focusBack;
  }
}

// A tray host that draws the menu itself: the menu opens without a click reaching the program,
// and still the tray window stays under it and "Toggle Window" knows how the window stood.
TEST_F(SystemManagerTest, AMenuOpenedByTheTrayHostCountsAsOpen) {
  settings.put("show_in_system_tray", true);
  settings.put("should_preserve_window_position", false);
  tray.pressLeft();
  window.gainFocus();
  ASSERT_TRUE(window.visible);

  tray.openMenuByHost();
  EXPECT_EQ(tray.popUps, 0);
  EXPECT_TRUE(app.trayMenuOpen());
  window.loseFocus();
  EXPECT_TRUE(window.visible);
  tray.closeMenu();
  EXPECT_FALSE(app.trayMenuOpen());
  tray.clickItem("Toggle Window");  // shown and focused when it opened: hidden
  EXPECT_FALSE(window.visible);
}

TEST_F(SystemManagerTest, TheMenuFollowsALanguageChosenLater) {
  settings.put("locale_preference", "ar");
  ASSERT_EQ(tray.items().size(), 3u);
  EXPECT_EQ(tray.items()[0].label, "إظهار/إخفاء النافذة");
  EXPECT_EQ(tray.items()[1].label, "التفضيلات");
  EXPECT_EQ(tray.items()[2].label, "إنهاء");
  tray.clickItem("إنهاء");
  EXPECT_TRUE(window.closed);

  settings.remove("locale_preference");  // back to the system's language (English here)
  EXPECT_EQ(tray.items()[2].label, "Quit");
  // Gone with the icon: later changes reach nobody.
  finish(done(manager.dispose()));
  settings.put("locale_preference", "ar");
  EXPECT_EQ(tray.items()[2].label, "Quit");
}

TEST_F(SystemManagerTest, QuitEndsTheProgramAlsoFromAHiddenTrayWindow) {
  settings.put("show_in_system_tray", true);
  int exits = 0;
  app.setExitHandler([&exits] { ++exits; });
  window.visible = false;
  chooseFromMenu(tray, window, "Quit");
  EXPECT_EQ(exits, 1);
}

TEST_F(SystemManagerTest, UpdateChecksAndTheReleaseNoteHaveTheirEntriesWhenGiven) {
  int checks = 0;
  int notes = 0;
  FakeTray other;
  SystemManager withUpdates{app,
                            createTrayIconBackend(other, screens),
                            {.generalBox = [this] { return &general; },
                             .timers = timers,
                             .checkForUpdates = [&checks] { ++checks; },
                             .showWhatsNew = [&notes] { ++notes; }}};
  finish(done(withUpdates.init()));
  std::vector<QString> labels;
  for (const TrayMenuItem& item : other.items()) labels.push_back(item.label);
  EXPECT_EQ(labels, (std::vector<QString>{"Toggle Window", "Preferences", "Check for updates...",
                                          "What's new in Meridale", "Quit"}));
  other.clickItem("Check for updates...");
  other.clickItem("What's new in Meridale");
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(notes, 1);
}

TEST_F(SystemManagerTest, BeforeTheFirstSuccessfulStartToggleWindowCentres) {
  general.remove("is_first_run");
  settings.put("show_in_system_tray", true);
  settings.put("should_preserve_window_position", false);
  tray.pressLeft();
  EXPECT_EQ(window.centreCount, 1);
  EXPECT_TRUE(window.visible);
}

TEST_F(SystemManagerTest, EnteringTheTrayModeBorrowsAlwaysOnTopUntilTheWindowHasTheFocus) {
  auto log = testing::LogRecorder::install();
  window.visible = true;
  QCoro::Task<bool> switching = done(manager.toggleSystemTrayMode(true));
  EXPECT_TRUE(window.alwaysOnTop);
  EXPECT_TRUE(window.skipTaskbar);
  EXPECT_FALSE(window.buttons);
  EXPECT_TRUE(window.lastBoundsAnimated);
  // No icon bounds: the estimated icon at the far end of the taskbar.
  EXPECT_EQ(window.bounds, QRectF(1552, 340, 360, 700));
  EXPECT_TRUE(settings.getBool("show_in_system_tray", false));
  EXPECT_FALSE(settings.getBool("should_preserve_window_position", true));
  EXPECT_FALSE(app.trayTransitionSettled());

  // A blur now is the move, not the user leaving.
  window.loseFocus();
  EXPECT_TRUE(window.visible);

  timers->advance(std::chrono::milliseconds(500));
  EXPECT_TRUE(window.alwaysOnTop);  // not focused yet: asked again
  window.focused = true;
  timers->advance(std::chrono::milliseconds(500));
  EXPECT_FALSE(window.alwaysOnTop);
  EXPECT_TRUE(switching.isReady());
  EXPECT_TRUE(app.trayTransitionSettled());
  EXPECT_EQ(log->messages(LogLevel::info).back(),
            "Window is not in the foreground yet after the move. Asking again.");
  TazelLogger::resetForTesting();
}

TEST_F(SystemManagerTest, AWindowThatNeverGetsTheFocusStaysOnTop) {
  auto log = testing::LogRecorder::install();
  window.visible = true;
  QCoro::Task<bool> switching = done(manager.toggleSystemTrayMode(true));
  timers->advance(std::chrono::milliseconds(1000));
  EXPECT_TRUE(switching.isReady());
  EXPECT_TRUE(window.alwaysOnTop);
  EXPECT_EQ(log->messages(LogLevel::warning),
            std::vector<std::string>{
                "Window never reached the foreground after the move. Leaving it floating."});
  TazelLogger::resetForTesting();
}

TEST_F(SystemManagerTest, SwitchingModesWithoutBorrowing) {
  // Hidden window: nothing borrowed, placed without animation, then revealed.
  finish(done(manager.toggleSystemTrayMode(true)));
  EXPECT_FALSE(window.alwaysOnTop);
  EXPECT_FALSE(window.lastBoundsAnimated);
  EXPECT_TRUE(window.visible);
  EXPECT_EQ(timers->pendingCount(), 0);

  // Leaving: the user's own always-on-top stays, otherwise it is cleared.
  settings.put("always_on_top", true);
  window.alwaysOnTop = true;
  finish(done(manager.toggleSystemTrayMode(false)));
  EXPECT_TRUE(window.alwaysOnTop);
  EXPECT_FALSE(window.skipTaskbar);
  EXPECT_TRUE(window.buttons);
  EXPECT_EQ(window.bounds.topLeft(), QPointF(780, 170));  // centred in the work area
  settings.put("always_on_top", false);
  finish(done(manager.toggleSystemTrayMode(false)));
  EXPECT_FALSE(window.alwaysOnTop);
  EXPECT_TRUE(app.trayTransitionSettled());
}

TEST_F(SystemManagerTest, AFailedSwitchPutsTheModeAndTheWindowBack) {
  window.visible = true;
  window.style = TitleBarStyle::hidden;
  window.buttons = true;
  window.failSetBounds = true;
  EXPECT_THROW(finish(done(manager.toggleSystemTrayMode(true))), std::runtime_error);
  EXPECT_FALSE(settings.containsKey("show_in_system_tray"));
  EXPECT_FALSE(settings.containsKey("should_preserve_window_position"));
  EXPECT_FALSE(window.skipTaskbar);
  EXPECT_TRUE(window.buttons);
  EXPECT_FALSE(window.alwaysOnTop);
  EXPECT_TRUE(app.trayTransitionSettled());

  // Leaving the tray mode fails too: it stays the tray mode as stored.
  window.failSetBounds = false;
  window.visible = false;
  finish(done(manager.toggleSystemTrayMode(true)));
  window.failSetBounds = true;
  window.alwaysOnTop = false;
  EXPECT_THROW(finish(done(manager.toggleSystemTrayMode(false))), std::runtime_error);
  EXPECT_TRUE(settings.getBool("show_in_system_tray", false));
  EXPECT_FALSE(settings.getBool("should_preserve_window_position", true));
  EXPECT_TRUE(window.skipTaskbar);
  EXPECT_FALSE(window.buttons);
}

}  // namespace
}  // namespace meridale
