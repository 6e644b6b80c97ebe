/*
 * Tests how a well chooses its fill colour and how it reacts to mouse, keyboard, focus and theme.
 * The first test calls wellFill directly with states and colours; the others load a TazelWell in a
 * white window and drive it with input events. Fill changes and the pressed delay run on a manual
 * scheduler, so a test has to advance the frames before it reads a settled colour. Actions run at
 * once, apart from that clock, and what they throw goes to an error hook.
 */
#include <gtest/gtest.h>
#include <QQuickItem>
#include <QTest>

#include <memory>

#include "grab.h"
#include "qml_testing/qml_window.h"
#include "themes/theme_object.h"
#include "ui/async_errors.h"
#include "ui/tazel_well_surface.h"
#include "ui/well_fill.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;

// A default QColor is invalid, which sets it apart from transparent, a valid colour with alpha 0.
const QColor kNone;  // an absent option
const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

TEST(WellFillTest, StateOverridesAndBaseColours) {
  WellColors theme;
  theme.themeHover = QColor(0, 0, 0, 10);  // alpha 0.04
  theme.themeSplash = QColor(0, 0, 0, 30);
  theme.themeFocus = QColor(0, 0, 0, 20);
  const WellState disabled{};
  const WellState idle{.enabled = true};
  const WellState hover{.enabled = true, .hovered = true};
  const WellState focus{.enabled = true, .showFocus = true, .hovered = true};
  const WellState pressed{.enabled = true, .pressed = true, .showFocus = true, .hovered = true};
  // Builds a full set of colours from the shared theme, so that each case names only the base, the
  // override and the well's own hover colour that it needs.
  auto with = [&](QColor base, QColor override, QColor ownHover = kNone) {
    WellColors c = theme;
    c.base = base;
    c.override = override;
    c.hover = ownHover;
    return c;
  };
  struct Case {
    const char* name;
    WellState state;
    WellColors colors;
    QColor fill;
  };
  // When enabled, the override comes first, then pressed, focus and hover. A disabled well ignores
  // the override and shows its base, or transparent without one. Over a base the state colour is
  // blended at 0.25: black hover on white gives 255 × 0.75 = 191 in each channel, and a red
  // override on white keeps red at 255 and brings green and blue to 191.
  const Case cases[] = {
      {"disabled", disabled, with(kNone, kNone), QColor(Qt::transparent)},
      {"disabled over a base", disabled, with(kWhite, kRed), kWhite},
      {"idle", idle, with(kNone, kNone), QColor(Qt::transparent)},
      {"idle over a base", idle, with(kBlue, kNone), kBlue},
      {"hover", hover, with(kNone, kNone), theme.themeHover},
      {"own hover", hover, with(kNone, kNone, kBlue), kBlue},
      {"focus before hover", focus, with(kNone, kNone), theme.themeFocus},
      {"pressed before focus", pressed, with(kNone, kNone), theme.themeSplash},
      {"override in every state", pressed, with(kNone, kRed, kBlue), kRed},
      {"override hovered", hover, with(kNone, kRed), kRed},
      // The theme's hover at 0.04 paints at 0.25 over a base.
      {"hover over a base", hover, with(kWhite, kNone), QColor(191, 191, 191)},
      {"override over a base", focus, with(kWhite, kRed), QColor(255, 191, 191)},
  };
  for (const Case& c : cases) {
    const QColor fill = wellFill(c.state, c.colors);
    SCOPED_TRACE(c.name);
    // Blending rounds, so a channel may be off by one; the alpha has to match exactly.
    EXPECT_NEAR(fill.red(), c.fill.red(), 1);
    EXPECT_NEAR(fill.green(), c.fill.green(), 1);
    EXPECT_NEAR(fill.blue(), c.fill.blue(), 1);
    EXPECT_EQ(fill.alpha(), c.fill.alpha());
  }
}

// A white window with one well of 100 × 40 at its top left, on a manual scheduler.
class WellTest : public ::testing::Test {
 protected:
  // A hook set by a test may capture that test's locals by reference, so it must not stay
  // installed for a later error to call.
  void TearDown() override { setUnhandledAsyncErrorHook({}); }

  // Wraps the given properties in a TazelWell with a tap counter, and returns null if creation
  // fails. The scheduler is set before the well is shown. The window has the well's size, so white
  // pixels in a grab are places its shape leaves uncovered.
  TazelWellSurface* load(const QByteArray& properties) {
    auto* well = qobject_cast<TazelWellSurface*>(ui.create(
        "TazelWell { width: 100; height: 40\nproperty int taps: 0\n" + properties + "\n}"));
    if (well == nullptr) return nullptr;
    well->setScheduler(&frames);
    ui.window.setColor(kWhite);
    ui.window.resize(100, 40);
    ui.show(well);
    return well;
  }
  ThemeData& theme() { return const_cast<ThemeData&>(ThemeObject::of(&ui.engine)->current()); }
  QColor hoverColor() { return ThemeObject::of(&ui.engine)->current().touchFeedback.hoverColor; }
  QColor splashColor() { return ThemeObject::of(&ui.engine)->current().touchFeedback.splashColor; }
  // Long enough for both the 100 ms pressed delay and the 75 ms fill animation to finish.
  void settle() { frames.advanceFrames(200ms); }

  // Declared before the window so that it is destroyed after it, and wells still in the window do
  // not outlive their scheduler.
  FrameScheduler frames{FrameScheduler::Manual{}};
  testing::QmlWindow ui;
};

TEST_F(WellTest, QuickClickShowsPressedForAHundredMillisecondsThenHover) {
  TazelWellSurface* well = load("action: function() { taps++ }");
  ASSERT_TRUE(well);
  QTest::mouseMove(&ui.window, QPoint(50, 20));
  settle();
  ASSERT_TRUE(well->hovered());
  EXPECT_EQ(well->fill(), hoverColor());
  QTest::mousePress(&ui.window, Qt::LeftButton, {}, QPoint(50, 20));
  QTest::mouseRelease(&ui.window, Qt::LeftButton, {}, QPoint(50, 20));
  // The tap counts on release, without waiting for the pressed look to end.
  EXPECT_EQ(well->property("taps").toInt(), 1);
  // Press and release took no scheduler time, so 90 ms is still inside the 100 ms minimum, and 20
  // ms more, 110 in all, is past it.
  frames.advanceFrames(90ms);
  EXPECT_TRUE(well->pressed());
  EXPECT_EQ(well->fill(), splashColor());
  frames.advanceFrames(20ms);
  EXPECT_FALSE(well->pressed());
  settle();
  EXPECT_EQ(well->fill(), hoverColor());
}

TEST_F(WellTest, LongHoldReleasesAtOnceAndFillAnimatesOverSeventyFiveMilliseconds) {
  TazelWellSurface* well = load("action: function() { taps++ }\ncolor: \"blue\"");
  ASSERT_TRUE(well);
  EXPECT_EQ(well->fill(), kBlue);
  QTest::mousePress(&ui.window, Qt::LeftButton, {}, QPoint(50, 20));
  frames.advanceFrames(frames.frameInterval());
  // After one frame the fill lies strictly between the old and the new colour, which shows that it
  // animates instead of jumping.
  const QColor partway = well->fill();
  EXPECT_NE(partway, kBlue);
  EXPECT_NE(partway, well->targetFill());
  frames.advanceFrames(300ms);
  EXPECT_EQ(well->fill(), well->targetFill());
  QTest::mouseRelease(&ui.window, Qt::LeftButton, {}, QPoint(50, 20));
  // The hold has already outlasted the 100 ms minimum, so the pressed state ends with the release
  // and no frame is needed.
  EXPECT_FALSE(well->pressed());
  // Back to hover over the base: the theme's hover at alpha 0.25 on blue.
  QColor hover = hoverColor();
  hover.setAlphaF(0.25f);
  // Blends by hand: a quarter of the hover colour plus three quarters of the base. Pure blue is
  // (0, 0, 1), so only the blue channel gets the extra 0.75.
  const QColor expected =
      QColor::fromRgbF(hover.redF() * 0.25f, hover.greenF() * 0.25f, hover.blueF() * 0.25f + 0.75f);
  settle();
  const QColor pixel = logicalPixelColor(ui.window.grabWindow(), 50, 20);
  EXPECT_NEAR(pixel.red(), expected.red(), 1);
  EXPECT_NEAR(pixel.green(), expected.green(), 1);
  EXPECT_NEAR(pixel.blue(), expected.blue(), 1);
  EXPECT_EQ(logicalPixelColor(ui.window.grabWindow(), 0, 0), kWhite);  // the superellipse's corner
}

TEST_F(WellTest, RemovalDuringThePressedDelayIsQuiet) {
  TazelWellSurface* well = load("action: function() { taps++ }");
  ASSERT_TRUE(well);
  QTest::mousePress(&ui.window, Qt::LeftButton, {}, QPoint(50, 20));
  QTest::mouseRelease(&ui.window, Qt::LeftButton, {}, QPoint(50, 20));
  ASSERT_TRUE(well->pressed());
  delete well;
  // Runs past the point where the pressed look would have ended; a callback still waiting there
  // would reach the deleted well.
  frames.advanceFrames(300ms);
}

TEST_F(WellTest, KeyboardActivatesWithoutThePressedLookAndErrorsGoToTheHook) {
  QStringList errors;
  setUnhandledAsyncErrorHook([&](const QString& what) { errors << what; });
  // The third tap counts itself before it throws, so three keys give three taps but a single
  // error.
  TazelWellSurface* well =
      load("action: function() { taps++; if (taps == 3) throw new Error('boom') }");
  ASSERT_TRUE(well);
  EXPECT_TRUE(well->activeFocusOnTab());
  // The Tab reason matters: the well then shows its focus, as it would for someone moving by
  // keyboard.
  well->forceActiveFocus(Qt::TabFocusReason);
  settle();
  const QColor focused = well->fill();
  EXPECT_TRUE(well->showFocus());
  int feedback = 0;
  QObject::connect(well, &TazelWellSurface::tapFeedback, [&] {
    // Feedback comes before the action.
    EXPECT_EQ(well->property("taps").toInt(), feedback++);
  });
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    QTest::keyClick(&ui.window, key);
  }
  EXPECT_EQ(well->property("taps").toInt(), 3);
  EXPECT_EQ(feedback, 3);
  EXPECT_FALSE(well->pressed());
  settle();
  // The fill is again the focus colour from before the keys, not the splash colour.
  EXPECT_EQ(well->fill(), focused);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors.front().contains(QStringLiteral("boom")));
}

TEST_F(WellTest, WithoutActionTheWellIsInertAndShowsItsBase) {
  TazelWellSurface* well = load("color: \"red\"\nhoverColor: \"blue\"");
  ASSERT_TRUE(well);
  EXPECT_FALSE(well->isEnabled());  // and so disabled for assistive technology
  EXPECT_FALSE(well->activeFocusOnTab());
  EXPECT_EQ(well->cursor().shape(), Qt::ArrowCursor);
  QTest::mouseMove(&ui.window, QPoint(50, 20));
  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(50, 20));
  settle();
  // Neither the move nor the click leaves a trace, and the hover colour given above stays unused.
  EXPECT_FALSE(well->hovered());
  EXPECT_FALSE(well->pressed());
  EXPECT_EQ(well->fill(), kRed);
}

TEST_F(WellTest, DecorationsOwnColourWinsOverEveryState) {
  TazelWellSurface* well = load(
      "action: function() { taps++ }\ndecorationColor: \"blue\"\nshape: TazelWellSurface.Circle");
  ASSERT_TRUE(well);
  QTest::mouseMove(&ui.window, QPoint(50, 20));
  QTest::mousePress(&ui.window, Qt::LeftButton, {}, QPoint(50, 20));
  settle();
  EXPECT_EQ(well->fill(), kBlue);
  EXPECT_EQ(logicalPixelColor(ui.window.grabWindow(), 50, 20), kBlue);
  // The circle has the well's height of 40 as its diameter and sits in the middle, from x = 30 to
  // 70, so x = 20 falls outside.
  EXPECT_EQ(logicalPixelColor(ui.window.grabWindow(), 20, 20), kWhite);  // outside the circle
  QTest::mouseRelease(&ui.window, Qt::LeftButton, {}, QPoint(50, 20));
}

TEST_F(WellTest, FillFollowsTheTheme) {
  TazelWellSurface* well = load("action: function() { taps++ }");
  ASSERT_TRUE(well);
  QTest::mouseMove(&ui.window, QPoint(50, 20));
  settle();
  ThemeObject* themes = ThemeObject::of(&ui.engine);
  // The mouse stays where it is, so the well is still hovered and has to take the new theme's
  // hover colour without any new input.
  themes->setDark(!themes->dark());
  settle();
  EXPECT_EQ(well->fill(), themes->current().touchFeedback.hoverColor);
}

}  // namespace
}  // namespace meridale
