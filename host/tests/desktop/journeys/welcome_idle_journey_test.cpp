// The welcome page of a first run left alone: once its entrance has played, the band's sun is
// the only thing that moves, the window draws no more than the sun's 15 steps a second, and
// drawing them hands nothing to Qt's global pool.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QTest>

#include <optional>

#include "journey.h"

namespace meridale::journeys {
namespace {

using WelcomeIdleJourney = Journey;

TEST_F(WelcomeIdleJourney, TheBandsSunMovesInAtMostFifteenFramesASecond) {
  QQuickItem* welcome = startOnWelcome();
  ASSERT_TRUE(welcome);
  QQuickItem* band = waitForNamed("welcomeBand", welcome);
  ASSERT_TRUE(band);
  // The page's entrance (its parts rise and fade in over 1.6 s) draws every frame it can.
  QTest::qWait(2500);

  int frames = 0;
  int steps = 0;
  const QMetaObject::Connection drawn =
      QObject::connect(window(), &QQuickWindow::frameSwapped, [&] { ++frames; });
  // The sky behind the band is drawn again around the sun at every step, through a region of
  // several rectangles.
  std::optional<RenderedPoolWork> pool(window());
  double at = band->property("shownFraction").toDouble();
  QElapsedTimer watched;
  watched.start();
  while (watched.elapsed() < 3000) {
    QTest::qWait(5);
    const double now = band->property("shownFraction").toDouble();
    if (now != at) ++steps;
    at = now;
  }
  const double seconds = watched.elapsed() / 1000.0;
  QObject::disconnect(drawn);
  const long long handed = pool->handed();
  pool.reset();
  EXPECT_GT(steps, 0) << "the sun stood still";
  EXPECT_GT(frames, 0) << "the moving sun was never drawn";
  // A step every 66 ms: a busy machine takes fewer, never more. Drawn every frame of the
  // display, the sun takes 60 a second.
  EXPECT_LE(frames, 18 * seconds) << frames << " frames in " << seconds << " s";
  EXPECT_EQ(handed, 0) << "the sun's " << frames << " frames handed Qt's pool work";
  shot("dark");

  // The page as a first run after a user chose the light look shows it.
  QQmlExpression light(qmlContext(welcome), welcome, QStringLiteral("Theme.dark = false"));
  light.evaluate();
  ASSERT_FALSE(light.hasError()) << light.error().toString().toStdString();
  QTest::qWait(600);
  shot("light");

  // Arabic, chosen on the welcome page.
  click(waitForNamed("languageButton", welcome));
  pickLanguage(QStringLiteral("ar"), QStringLiteral("arabic"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([] { return QGuiApplication::layoutDirection() == Qt::RightToLeft; }));
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("languageList")) == nullptr; }));
  QQmlExpression dark(qmlContext(welcome), welcome, QStringLiteral("Theme.dark = true"));
  dark.evaluate();
  QTest::qWait(800);
  shot("arabic");
}

}  // namespace
}  // namespace meridale::journeys
