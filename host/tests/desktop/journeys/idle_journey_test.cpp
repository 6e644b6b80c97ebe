// The welcome page's band left alone: its sun goes round while the window is on screen, stands
// still while it is minimised, and goes on from there when the window comes back.

#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "journey.h"

namespace meridale::journeys {
namespace {

QString runTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The window's state as the window manager keeps it ("Normal", "Iconic").
QString windowState(WId window) {
  return runTool(QStringLiteral("xprop"),
                 {QStringLiteral("-id"), QString::number(window), QStringLiteral("WM_STATE")});
}

using IdleJourney = Journey;

TEST_F(IdleJourney, TheWelcomeBandsSunMovesOnlyWhileTheWindowIsShown) {
  seedServerConfig();
  startProgram();
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* welcome = waitForPage("WelcomePage");
  ASSERT_TRUE(welcome);
  QQuickItem* band = waitForNamed("welcomeBand", welcome);
  ASSERT_TRUE(band);
  const auto sun = [&] { return band->property("shownFraction").toDouble(); };
  double at = sun();
  EXPECT_TRUE(waitFor([&] { return sun() != at; })) << "the sun stands still on screen";
  shot("welcome");

  const WId id = window()->winId();
  click(waitForNamed("minimizeButton"));
  ASSERT_TRUE(waitFor([&] { return windowState(id).contains("Iconic"); }))
      << windowState(id).toStdString();
  // Frames already asked for may still come; after them the sun rests.
  QTest::qWait(200);
  at = sun();
  QTest::qWait(1000);
  EXPECT_EQ(sun(), at) << "the sun moved while the window was minimised";

  runTool("xdotool", {"windowactivate", QString::number(id)});
  ASSERT_TRUE(waitFor([&] { return windowState(id).contains("Normal"); }));
  EXPECT_TRUE(waitFor([&] { return sun() != at; })) << "the sun did not go on";
  // It goes on from where it stood (it goes round once every 8 s), not from the start.
  const double moved = std::abs(sun() - at);
  EXPECT_LT(std::min(moved, 1 - moved), 0.25);
  shot("back");
}

}  // namespace
}  // namespace meridale::journeys
