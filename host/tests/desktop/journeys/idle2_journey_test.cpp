// Endless animations other than the welcome band's left alone: the first tutorial sign bobs
// while the window is on screen, stands still while it is minimised, and bobs again when the
// window comes back.

#include <QProcess>
#include <QQuickItem>
#include <QTest>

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

using Idle2Journey = Journey;

// The top of the sign's painted box in the window, which its bobbing moves.
double signTop(QQuickItem* signEntry) {
  auto* overlay = signEntry->property("popover").value<QQuickItem*>();
  auto* popover = overlay ? overlay->property("popover").value<QQuickItem*>() : nullptr;
  auto* container = popover ? popover->property("container").value<QQuickItem*>() : nullptr;
  auto* painter = container ? container->property("painter").value<QQuickItem*>() : nullptr;
  if (painter == nullptr) return -1;
  QQuickItem* box = painter->parentItem();
  return box->mapRectToScene(box->boundingRect()).y();
}

TEST_F(Idle2Journey, TheTutorialSignBobsOnlyWhileTheWindowIsShown) {
  reachHome();
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* sign = nullptr;
  ASSERT_TRUE(waitFor(
      [&] {
        sign = ofType("SignPostEntry");
        return sign != nullptr && withText(QStringLiteral("Add a person or place"), sign) &&
               sign->property("lit").toBool();
      },
      10000))
      << "the add sign never showed";
  double at = signTop(sign);
  ASSERT_GE(at, 0);
  EXPECT_TRUE(waitFor([&] { return signTop(sign) != at; })) << "the sign stands still on screen";
  shot("bobbing");

  const WId id = window()->winId();
  click(waitForNamed("minimizeButton"));
  ASSERT_TRUE(waitFor([&] { return windowState(id).contains("Iconic"); }))
      << windowState(id).toStdString();
  // Frames already asked for may still come; after them the sign rests.
  QTest::qWait(200);
  at = signTop(sign);
  QTest::qWait(1000);
  EXPECT_EQ(signTop(sign), at) << "the sign bobbed while the window was minimised";

  runTool("xdotool", {"windowactivate", QString::number(id)});
  ASSERT_TRUE(waitFor([&] { return windowState(id).contains("Normal"); }));
  EXPECT_TRUE(waitFor([&] { return signTop(sign) != at; })) << "the sign did not bob again";
  shot("back");
}

}  // namespace
}  // namespace meridale::journeys
