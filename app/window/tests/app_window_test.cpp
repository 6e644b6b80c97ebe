#include <gtest/gtest.h>

#include <tazel_logger_testing/log_recorder.h>
#include <algorithm>
#include <iostream>
#include <sstream>

#include "box_store/box_store.h"
#include "fakes.h"
#include "window/app_window.h"

namespace meridale {
namespace {

using testing::FakeScreens;
using testing::FakeWindow;

// Collects what is written to the console while it lives.
class ConsoleCapture {
 public:
  // out_ is declared before previous_, so it already exists when its buffer is handed to std::cout
  // here.
  ConsoleCapture() : previous_(std::cout.rdbuf(out_.rdbuf())) {}
  // Without this std::cout would keep writing to a buffer that is destroyed along with out_.
  ~ConsoleCapture() { std::cout.rdbuf(previous_); }
  std::string text() const { return out_.str(); }

 private:
  std::ostringstream out_;
  std::streambuf* previous_;
};

class AppWindowTest : public ::testing::Test {
 protected:
  AppWindowTest() {
    // One screen with a 40-pixel strip at the bottom left out of the work area; clamping tests
    // count with 1040, not 1080.
    screens.displays = {testing::screen("a", {0, 0, 1920, 1080}, {0, 0, 1920, 1040})};
  }

  // The declaration order matters from here on: settings refers into the store, placement to the
  // screens and app to the window and placement, so app is built last and destroyed first.
  std::unique_ptr<BoxStore> store = BoxStore::inMemory();
  Box& settings = store->openBox("settings");
  FakeWindow window;
  FakeScreens screens;
  PlatformTrayHelper placement{screens};
  AppWindow app{window, placement, [this] { return &settings; }};
};

TEST_F(AppWindowTest, AFirstStartOpensAtTheDefaultSizeWhereTheHostPutIt) {
  app.setupWindowManager();
  // The fake starts at 10,10 with 1280 x 720: the size gives way to the default, the position is
  // kept.
  EXPECT_EQ(window.bounds, QRectF(10, 10, 360, 700));
  EXPECT_EQ(window.minimumSize, QSizeF(360, 640));
  EXPECT_EQ(window.style, TitleBarStyle::hidden);
  EXPECT_TRUE(window.buttons);
  EXPECT_FALSE(window.skipTaskbar);
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.hasListener(&app.listener()));
}

TEST_F(AppWindowTest, TheTrayWindowModeStartsHiddenWithoutTaskbarEntryOrButtons) {
  settings.put("show_in_system_tray", true);
  settings.put("always_on_top", true);
  app.setupWindowManager();
  EXPECT_FALSE(window.visible);
  EXPECT_TRUE(window.skipTaskbar);
  EXPECT_FALSE(window.buttons);
  EXPECT_TRUE(window.alwaysOnTop);
}

TEST_F(AppWindowTest, ResizesAndMovesAreSavedUnrounded) {
  app.setupWindowManager();
  // Starts after the setup, so just what saving the geometry prints would be caught.
  ConsoleCapture console;
  window.userResizes({800.7, 600.2});
  window.userMoves({100.5, 50.25});
  EXPECT_EQ(console.text(), "");
  // Compared as the exact double: a value rounded to whole pixels would be 801 and fail.
  EXPECT_EQ(settings.get("window_width"), 800.7);
  EXPECT_EQ(settings.get("window_height"), 600.2);
  EXPECT_EQ(getSavedWindowSize(settings), QSizeF(800.7, 600.2));
  EXPECT_EQ(getSavedWindowPosition(settings), QPointF(100.5, 50.25));
}

TEST_F(AppWindowTest, SavedGeometryIsAppliedAndAnOffScreenPositionIsBroughtBack) {
  struct Case {
    const char* what;
    Json x, y;
    std::optional<QPointF> expected;  // nothing: the window stays where the host put it
  };
  // A 500 x 400 window fits the 1920 x 1040 work area with x from 0 to 1420 and y from 0 to 640.
  // So x 2500 becomes 1420 while its y 300 stays, and y 1060 becomes 640. A lone x counts as no
  // position.
  const Case cases[] = {
      {"on screen", 200.0, 100.0, QPointF(200, 100)},
      {"only x stored", 200.0, nullptr, std::nullopt},
      {"on a screen that is gone", 2500.0, 300.0, QPointF(1920 - 500, 300)},
      {"far above and left", -3000.0, -900.0, QPointF(0, 0)},
      {"below the work area", 100.0, 1060.0, QPointF(100, 1040 - 400)},
  };
  for (const Case& c : cases) {
    // The box is shared by the rounds: the position saved at the end of one would otherwise supply
    // the missing window_y of "only x stored".
    settings.clear();
    settings.put("window_width", 500.0);
    settings.put("window_height", 400.0);
    settings.put("window_x", c.x);
    // A null y stands for a key that was never written, not for a stored null.
    if (!c.y.is_null()) settings.put("window_y", c.y);
    FakeWindow fresh;
    AppWindow other(fresh, placement, [this] { return &settings; });
    other.setupWindowManager();
    EXPECT_EQ(fresh.bounds, QRectF(c.expected.value_or(QPointF(10, 10)), QSizeF(500, 400)))
        << c.what;
    // The window system reports the clamped move: the stored value stays.
    if (c.expected) fresh.reportMove();
    EXPECT_EQ(settings.get("window_x"), c.x) << c.what;
    // The user's next move is saved.
    fresh.userMoves({300, 200});
    EXPECT_EQ(getSavedWindowPosition(settings), QPointF(300, 200)) << c.what;
  }
}

TEST_F(AppWindowTest, ASavedSizeIsFittedToTheWorkAreaOfItsScreen) {
  // Adjoins the first screen on the right, so x from 1920 to 3200 belongs to it; its work area is
  // 690 high.
  screens.displays.push_back(testing::screen("b", {1920, 0, 1280, 720}, {1920, 0, 1280, 690}));
  struct Case {
    const char* what;
    Json width, height, x, y;
    QRectF expected;
  };
  // The size is cut to the work area first, then the position has to fit the result. At 2000,100
  // the height 1000 becomes 690, which leaves 0 as the one possible y. Without a position the
  // first screen counts, and the window filling it moves from 10,10 to 0,0. Sizes of zero or less
  // fall back to 360 x 700.
  const Case cases[] = {
      {"huge", 1e9, 1e9, 1e9, 1e9, QRectF(1920, 0, 1280, 690)},
      {"huge, no position", 1e9, 1e9, nullptr, nullptr, QRectF(0, 0, 1920, 1040)},
      {"taller than the second screen", 500.0, 1000.0, 2000.0, 100.0, QRectF(2000, 0, 500, 690)},
      {"no size", 0.0, -5.0, 100.0, 100.0, QRectF(100, 100, 360, 700)},
      {"fits", 500.0, 400.0, 100.0, 100.0, QRectF(100, 100, 500, 400)},
  };
  for (const Case& c : cases) {
    settings.clear();
    settings.putAll({{"window_width", c.width}, {"window_height", c.height}});
    if (!c.x.is_null()) settings.putAll({{"window_x", c.x}, {"window_y", c.y}});
    FakeWindow fresh;
    AppWindow other(fresh, placement, [this] { return &settings; });
    other.setupWindowManager();
    EXPECT_EQ(fresh.bounds, c.expected) << c.what;
  }
}

TEST_F(AppWindowTest, AtALargeScaleFactorTheWindowIsNoLargerThanTheWorkArea) {
  struct Case {
    const char* what;
    QRectF screen;
    QRectF workArea;
  };
  const Case cases[] = {
      // A 1440 x 900 screen at scale 2 is 720 x 450 in the window's pixels, a panel takes 24.
      {"scale 2, panel above", {0, 0, 720, 450}, {0, 24, 720, 426}},
      // A 1600 x 900 screen at scale 1.5 is 1066.67 x 600, a 24-pixel panel below takes 16.
      {"scale 1.5, panel below", {0, 0, 1600 / 1.5, 600}, {0, 0, 1600 / 1.5, 584}},
  };
  for (const Case& c : cases) {
    FakeWindow fresh;
    screens.displays = {testing::screen("a", c.screen, c.workArea)};
    AppWindow other(fresh, placement, [this] { return &settings; });
    other.setupWindowManager();
    // As tall as the work area lets it be, and wholly inside it.
    EXPECT_EQ(fresh.bounds.size(), QSizeF(360, c.workArea.height())) << c.what;
    EXPECT_TRUE(c.workArea.contains(fresh.bounds)) << c.what;
    // The usual minimum height of 640 has to shrink as well, to 426 or 584 here, or it would
    // demand more than the work area offers.
    EXPECT_EQ(fresh.minimumSize, QSizeF(360, c.workArea.height())) << c.what;
  }
  // app was built while the fixture's larger screen was in place; the setup must go by the screens
  // of the moment. The host's y of 10 lies under the 24-pixel panel, so the window moves down to
  // 24 and keeps its x.
  screens.displays = {testing::screen("a", {0, 0, 720, 450}, {0, 24, 720, 426})};
  app.setupWindowManager();
  EXPECT_EQ(window.bounds, QRectF(10, 24, 360, 426));
}

TEST_F(AppWindowTest, AWrongTypedStoredValueIsIgnoredWithAWarning) {
  auto log = testing::LogRecorder::install();
  settings.put("window_width", "wide");
  settings.put("window_x", true);
  settings.put("window_y", 20.0);
  app.setupWindowManager();
  // The valid window_y of 20 is not applied either, because a position needs both coordinates.
  EXPECT_EQ(window.bounds, QRectF(10, 10, 360, 700));
  const std::vector<std::string> warnings = log->messages(LogLevel::warning);
  EXPECT_EQ(warnings.size(), 2u);
  // The key is searched with its quotes, as the message prints it. The sound window_y must not add
  // a third warning.
  for (const char* key : {"\"window_width\"", "\"window_x\""}) {
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [key](const std::string& w) { return w.find(key) != w.npos; }),
              1)
        << key;
  }
  TazelLogger::resetForTesting();
}

TEST_F(AppWindowTest, LosingTheFocusHidesOnlyTheSettledTrayWindow) {
  struct Case {
    const char* what;
    bool trayMode;
    bool settled;
    bool focusedAgain;
    bool menuOpen;
    bool hidden;
  };
  // The second row is the one that hides the window; every other row differs from it in a single
  // condition, so a failure points at that condition.
  const Case cases[] = {
      {"regular mode", false, true, false, false, false},
      {"tray mode", true, true, false, false, true},
      {"tray mode, mid switch", true, false, false, false, false},
      {"tray mode, focused again", true, true, true, false, false},
      {"tray mode, the tray menu took the focus", true, true, false, true, false},
  };
  // setupWindowManager() is not called here, so the listener has to be added by hand for
  // gainFocus() to reach the app.
  window.addListener(&app.listener());
  for (const Case& c : cases) {
    settings.put("show_in_system_tray", c.trayMode);
    window.visible = true;
    app.setTrayTransitionSettled(c.settled);
    app.setTrayMenuOpen(c.menuOpen);
    window.gainFocus();
    EXPECT_TRUE(app.windowFocus());
    // Sets the flag and calls the listener directly, since loseFocus() would clear the flag: a
    // blur report can arrive when the window has the focus again. windowFocus() follows the report
    // even then.
    window.focused = c.focusedAgain;
    app.listener().onWindowBlur();
    EXPECT_FALSE(app.windowFocus()) << c.what;
    EXPECT_EQ(!window.visible, c.hidden) << c.what;
  }
}

TEST_F(AppWindowTest, RestoringTheRegularModeCentresAndRevealsOnlyAFormerTrayWindow) {
  for (bool wasTray : {false, true}) {
    settings.put("show_in_system_tray", wasTray);
    settings.put("should_preserve_window_position", false);
    // Undoes what the round before left, above all its visibility, which tells whether the window
    // was revealed.
    window = FakeWindow();
    // A place at the lower right, as beside a tray: its bottom edge is 340 + 700 = 1040, the end
    // of the work area.
    window.bounds = {1552, 340, 360, 700};
    window.skipTaskbar = true;
    window.buttons = false;
    window.alwaysOnTop = true;
    app.restoreRegularWindowMode();
    // The fallback is the opposite of the expected value, so a key that was never written fails
    // the check too.
    EXPECT_FALSE(settings.getBool("show_in_system_tray", true));
    EXPECT_TRUE(settings.getBool("should_preserve_window_position", false));
    EXPECT_FALSE(window.skipTaskbar);
    EXPECT_TRUE(window.buttons);
    EXPECT_TRUE(window.alwaysOnTop);  // left as it was
    // Centred in the work area: (1920 - 360) / 2 = 780 and (1040 - 700) / 2 = 170.
    EXPECT_EQ(window.bounds.topLeft(), wasTray ? QPointF(780, 170) : QPointF(1552, 340));
    EXPECT_EQ(window.visible, wasTray);
  }
  // Before the box store is open nothing happens.
  AppWindow closed(window, placement, [] { return nullptr; });
  // Set again because the loop left it false; a restore that went ahead without a box would clear
  // it.
  window.skipTaskbar = true;
  closed.restoreRegularWindowMode();
  EXPECT_TRUE(window.skipTaskbar);
}

TEST_F(AppWindowTest, RevealHideQuitAndTheToolbarHeight) {
  ConsoleCapture console;
  app.cacheWindowToolbarHeight();
  // The 32 comes from NoOpWindow, whose title bar height the fake does not override.
  EXPECT_EQ(app.windowToolbarHeight(), 32);
  window.maximized = true;
  app.revealWindow();
  EXPECT_TRUE(window.visible);
  EXPECT_FALSE(window.maximized);
  // Closing from within the app merely hides the window, so the real close is still to come in
  // quitApp().
  app.closeWindow();
  EXPECT_FALSE(window.visible);
  EXPECT_FALSE(window.closed);
  // A hidden window's close alone ends nothing: the exit handler ends the application.
  int exits = 0;
  app.setExitHandler([&exits] { ++exits; });
  app.quitApp();
  EXPECT_TRUE(window.closed);
  EXPECT_EQ(exits, 1);
  // The program speaks through its logger only.
  EXPECT_EQ(console.text(), "");
}

}  // namespace
}  // namespace meridale
