// The welcome page's band left alone: its sun goes round while the window is on screen, stands
// still while it is minimised, and goes on from there when the window comes back. Home's clock
// likewise stands still while minimised and shows the new minute as soon as it is back.

#include <QImage>
#include <QTest>
#include <QTime>

#include <algorithm>
#include <cmath>

#include "journey.h"

namespace meridale::journeys {
namespace {

using IdleJourney = Journey;

TEST_F(IdleJourney, TheWelcomeBandsSunMovesOnlyWhileTheWindowIsShown) {
  QQuickItem* welcome = startOnWelcome();
  ASSERT_TRUE(welcome);
  QQuickItem* band = waitForNamed("welcomeBand", welcome);
  ASSERT_TRUE(band);
  const auto sun = [&] { return band->property("shownFraction").toDouble(); };
  EXPECT_TRUE(movesFrom(sun, sun())) << "the sun stands still on screen";
  shot("welcome");

  minimiseByItsButton();
  ASSERT_FALSE(HasFatalFailure());
  double at = 0;
  EXPECT_TRUE(standsStill(sun, at)) << "the sun moved while the window was minimised";

  bringWindowBack();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(movesFrom(sun, at)) << "the sun did not go on";
  // It goes on from where it stood (it goes round once every 8 s), not from the start.
  const double moved = std::abs(sun() - at);
  EXPECT_LT(std::min(moved, 1 - moved), 0.25);
  shot("back");
}

// Home left alone: at the minute the user's card shows the next minute, and its sun line stays
// drawn whole (its sun steps by whole pixels, every few minutes), not a blank or a part of one.
TEST_F(IdleJourney, HomesCardTicksToTheNextMinuteWithItsSunLineDrawnWhole) {
  reachHome();
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* mine = waitForType("MyView");
  ASSERT_TRUE(mine);
  QQuickItem* slider = waitForType("SunlightSlider", mine);
  ASSERT_TRUE(slider);
  QObject* state = findObject(mine, "meridale::ClockWidgetState");
  ASSERT_TRUE(state);
  const auto time = [&] { return state->property("timeText").toString(); };
  const QRect area =
      slider->mapRectToScene(QRectF(0, 0, slider->width(), slider->height())).toAlignedRect();
  // The picture's pixels that differ from its own first column's colour at each row: the line,
  // the horizon and the sun.
  const auto drawn = [&](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      const QRgb edge = image.pixel(0, y);
      for (int x = 1; x < image.width(); ++x) count += image.pixel(x, y) != edge ? 1 : 0;
    }
    return count;
  };
  QTest::qWait(800);  // the rows' entrance
  const QString before = time();
  const QImage was = window()->grabWindow().copy(area);
  // Up to a minute for the tick, and generous for a loaded machine.
  ASSERT_TRUE(waitFor([&] { return time() != before; }, 3 * kStep)) << before.toStdString();
  QTest::qWait(500);
  const QImage now = window()->grabWindow().copy(area);
  const int wasDrawn = drawn(was);
  EXPECT_NEAR(drawn(now), wasDrawn, wasDrawn / 10) << "the sun line is not drawn whole";
  EXPECT_GT(wasDrawn, area.width()) << "no sun line";
  shot("home-next-minute");
}

// Home minimised across a minute: out of sight its clock stands still (nothing is drawn for
// nobody), and the window brought back shows the new minute at once.
TEST_F(IdleJourney, AMinimisedHomeShowsTheNewMinuteAtOnceWhenItComesBack) {
  reachHome();
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* mine = waitForType("MyView");
  ASSERT_TRUE(mine);
  QObject* state = findObject(mine, "meridale::ClockWidgetState");
  ASSERT_TRUE(state);
  const auto time = [&] { return state->property("timeText").toString(); };

  minimiseByItsButton();
  ASSERT_FALSE(HasFatalFailure());
  const QString before = time();
  const int minute = QTime::currentTime().minute();
  // Past the next minute, by a margin for a loaded machine.
  ASSERT_TRUE(waitFor([&] { return QTime::currentTime().minute() != minute; }, 70000));
  QTest::qWait(1500);
  EXPECT_EQ(time(), before) << "the clock ticked while the window was minimised";

  bringWindowBack();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor([&] { return time() != before; }, 1000))
      << "the window came back on " << before.toStdString();
  shot("back-on-the-new-minute");
}

}  // namespace
}  // namespace meridale::journeys
