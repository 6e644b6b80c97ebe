// The welcome page's band left alone: its sun goes round while the window is on screen, stands
// still while it is minimised, and goes on from there when the window comes back.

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

}  // namespace
}  // namespace meridale::journeys
