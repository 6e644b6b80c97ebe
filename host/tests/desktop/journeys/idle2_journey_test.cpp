// Endless animations other than the welcome band's left alone: the first tutorial sign bobs
// while the window is on screen, stands still while it is minimised, and bobs again when the
// window comes back.

#include <QQuickItem>

#include "journey.h"

namespace meridale::journeys {
namespace {

using Idle2Journey = Journey;

TEST_F(Idle2Journey, TheTutorialSignBobsOnlyWhileTheWindowIsShown) {
  reachHome();
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* sign = waitForSign(QStringLiteral("Add a person or place"));
  ASSERT_TRUE(sign);
  // The top of the sign's painted box, which its bobbing moves.
  const auto top = [&] { return signBox(sign).y(); };
  ASSERT_FALSE(signBox(sign).isEmpty());
  EXPECT_TRUE(movesFrom(top, top())) << "the sign stands still on screen";
  shot("bobbing");

  minimiseByItsButton();
  ASSERT_FALSE(HasFatalFailure());
  double at = 0;
  EXPECT_TRUE(standsStill(top, at)) << "the sign bobbed while the window was minimised";

  bringWindowBack();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(movesFrom(top, at)) << "the sign did not bob again";
  shot("back");
}

}  // namespace
}  // namespace meridale::journeys
