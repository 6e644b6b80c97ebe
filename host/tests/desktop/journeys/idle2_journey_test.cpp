// Endless animations other than the welcome band's left alone: the first tutorial sign bobs
// while the window is on screen, stands still while it is minimised, and bobs again when the
// window comes back. And home left alone with the cloud out of reach: the cards stand from the
// cache, and between its tries to reach the cloud the program runs nothing of gRPC, whose timer
// threads would wake it every second.

#include <firebase_testing/emulators.h>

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

TEST_F(Idle2Journey, HomeWithTheCloudOutOfReachLeavesGrpcAtRest) {
  reachHome("Ada", "Europe/Lisbon", {{"idle_tokyo", "Aiko", "Asia/Tokyo", 35.68, 139.69}});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForText(QStringLiteral("Aiko")));

  // The document database goes out of reach (nothing listens on its port any more); the
  // session stays, so the program keeps trying to reach it.
  stopProgram();
  const auto unreachable = QStringLiteral("127.0.0.1:%1").arg(testing::freeLoopbackPorts(1)[0]);
  qputenv("MERIDALE_FIRESTORE_EMULATOR_HOST", unreachable.toUtf8());
  startProgram();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForType("MyView", nullptr, 20000)) << "home did not come back from the cache";
  EXPECT_TRUE(waitForText(QStringLiteral("Aiko"), nullptr, 20000));
  EXPECT_TRUE(waitFor([] { return testing::grpcThreads() == 0; }, 30000))
      << testing::grpcThreads() << " threads of gRPC still run while nothing can be reached";
  shot("cloud-out-of-reach");
}

}  // namespace
}  // namespace meridale::journeys
