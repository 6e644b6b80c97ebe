/*
 * Tests the press dip of Pressable and the repeating pulse of Nudge on a clock that moves only
 * when a test advances it. The fixture loads each item from QML, gives it and the wells inside it
 * one manual scheduler, and places it in a shown window. Tests then send real mouse events or
 * switch the item on and off, advance the frames, and compare scales and pulse counts at chosen
 * times.
 */
#include <gtest/gtest.h>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "qml_module/app_qml_module.h"
#include "ui/press_effects.h"
#include "ui/tazel_well_surface.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;

class PressEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useAppQmlModule(engine);
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // Creates the item in two stages so that the scheduler can be set between them. The result is
  // null, with a failed expectation, when the QML does not compile or its root is not a T. The
  // wells inside share the scheduler, so one advance drives everything.
  template <typename T>
  T* load(const QByteArray& qml) {
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Meridale\n" + qml, QUrl(QStringLiteral("p.qml")));
    // The scheduler goes in before the component completes, where a Nudge starts.
    auto* item = qobject_cast<T*>(component.beginCreate(engine.rootContext()));
    EXPECT_NE(item, nullptr) << component.errorString().toStdString();
    if (item == nullptr) return nullptr;
    item->setScheduler(&frames);
    component.completeCreate();
    for (auto* well : item->template findChildren<TazelWellSurface*>()) well->setScheduler(&frames);
    item->setParentItem(window.contentItem());
    // The item parent makes it visible in the window; the object parent makes the window's content
    // own it, so a test needs to delete it only to remove it early.
    item->setParent(window.contentItem());
    return item;
  }

  QQmlEngine engine;
  // Members are destroyed in reverse order: the window goes first with the items it owns, while
  // their scheduler and engine still exist.
  FrameScheduler frames{FrameScheduler::Manual{}};
  QQuickWindow window;
};

const QByteArray kPressable = R"(Pressable {
    property int taps: 0
    width: 100; height: 40
    TazelWellSurface { anchors.fill: parent; action: function() { taps++ } }
})";

TEST_F(PressEffectsTest, PressDipsTowardTheDepthAndSpringsBack) {
  auto* pressable = load<Pressable>(kPressable);
  ASSERT_TRUE(pressable);
  QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(50, 20));
  EXPECT_TRUE(pressable->held());
  // Tracks the deepest point over 60 frames: the spring may settle at 0.96 but not swing below it.
  double lowest = 1;
  for (int i = 0; i < 60; ++i) {
    frames.advance(frames.frameInterval());
    lowest = std::min(lowest, pressable->scale());
  }
  EXPECT_GE(lowest, 0.96);
  EXPECT_NEAR(pressable->scale(), 0.96, 0.001);
  QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(50, 20));
  frames.advanceFrames(1s);
  EXPECT_EQ(pressable->scale(), 1.0);
  // The content kept its tap.
  EXPECT_EQ(pressable->property("taps").toInt(), 1);
}

TEST_F(PressEffectsTest, FirstHundredMillisecondsOfAPress) {
  auto* pressable = load<Pressable>(kPressable);
  ASSERT_TRUE(pressable);
  QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(50, 20));
  // The first frame starts the spring; 100 ms of spring after it.
  frames.advance(1ms);
  frames.advance(100ms);
  // The full dip is 0.04, and after 100 ms the scale has gone down by 0.0214, a little over half
  // of it.
  EXPECT_NEAR(pressable->scale(), 0.9786, 0.0001);
  QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(50, 20));
}

TEST_F(PressEffectsTest, InactivePressableStaysAtRestAndLettingGoMidPressSpringsBack) {
  auto* inactive = load<Pressable>("Pressable { active: false; width: 100; height: 40 }");
  ASSERT_TRUE(inactive);
  QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(50, 20));
  frames.advanceFrames(300ms);
  EXPECT_EQ(inactive->scale(), 1.0);
  QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(50, 20));
  delete inactive;

  auto* pressable = load<Pressable>(kPressable);
  QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(50, 20));
  frames.advanceFrames(200ms);
  EXPECT_LT(pressable->scale(), 0.97);
  // The button is still down here, so the return to full size comes from switching off, not from a
  // release.
  pressable->setActive(false);
  frames.advanceFrames(1s);
  EXPECT_EQ(pressable->scale(), 1.0);
  QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(50, 20));
}

TEST_F(PressEffectsTest, NudgePulsesUpBackAndPauses) {
  auto* nudge = load<Nudge>("Nudge { width: 50; height: 50 }");
  ASSERT_TRUE(nudge);
  EXPECT_EQ(nudge->pulses(), 1);
  double highest = 1;
  // A pending timer marks the end of a pulse and the start of the pause, so this loop covers
  // exactly one rise and fall.
  while (!nudge->timerPending()) {
    frames.advance(frames.frameInterval());
    highest = std::max(highest, nudge->scale());
  }
  EXPECT_NEAR(highest, 1.035, 0.001);
  EXPECT_EQ(nudge->scale(), 1.0);
  // The pause lasts 700 ms: nothing starts at 699, and the next millisecond begins the second
  // pulse.
  frames.advance(699ms);
  EXPECT_EQ(nudge->pulses(), 1);
  frames.advance(1ms);
  EXPECT_EQ(nudge->pulses(), 2);
}

TEST_F(PressEffectsTest, NudgeStoppedMidRiseEndsItsLoop) {
  auto* nudge = load<Nudge>("Nudge { width: 50; height: 50 }");
  ASSERT_TRUE(nudge);
  frames.advanceFrames(200ms);
  EXPECT_GT(nudge->scale(), 1.0);
  nudge->setActive(false);
  // Ten seconds would hold many pulses, so a count still at 1 shows that the loop ended.
  frames.advanceFrames(10s);
  EXPECT_EQ(nudge->scale(), 1.0);
  EXPECT_EQ(nudge->pulses(), 1);
  EXPECT_FALSE(nudge->timerPending());
}

TEST_F(PressEffectsTest, NudgeOnOffOnLeavesOneLoop) {
  auto* reference = load<Nudge>("Nudge { width: 50; height: 50 }");
  auto* toggled = load<Nudge>("Nudge { width: 50; height: 50 }");
  ASSERT_TRUE(reference && toggled);
  toggled->setActive(false);
  toggled->setActive(true);
  EXPECT_EQ(toggled->pulses(), 2);
  frames.advanceFrames(12s);
  EXPECT_GT(reference->pulses(), 3);
  // Switching on again starts a pulse at once, which puts this one ahead by one. Both then keep
  // the same rhythm, so the lead stays at one; a second loop left running would make it grow.
  EXPECT_EQ(toggled->pulses(), reference->pulses() + 1);
}

TEST_F(PressEffectsTest, RemovedNudgeLeavesNoTimerBehind) {
  auto* nudge = load<Nudge>("Nudge { width: 50; height: 50 }");
  ASSERT_TRUE(nudge);
  while (!nudge->timerPending()) frames.advance(frames.frameInterval());
  // Deleted during the pause, with its timer still waiting. Three seconds is well past the 700 ms,
  // so a timer left behind would have come due.
  delete nudge;
  frames.advanceFrames(3s);
  EXPECT_FALSE(frames.hasScheduledFrame());
}

}  // namespace
}  // namespace meridale
