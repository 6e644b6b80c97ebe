/*
 * Checks the zoom page transition twice: first as pure functions of progress, then as played by a
 * real StackView. The curve tests pin fade intervals, end values and the snapshot rule. The stack
 * test loads a small QML stack, pushes and pops a page while stepping the animation clock by hand,
 * and compares each page's scale with the same curve functions at the progress that page reports.
 */
#include <gtest/gtest.h>
#include <QQuickItem>
#include <QTest>

#include "qml_testing/qml_window.h"
#include "step_animations.h"
#include "ui/zoom_curves.h"
#include "ui/zoom_transition.h"

namespace meridale {
namespace {

TEST(ZoomCurves, FadeAndScaleFollowTheirIntervals) {
  EXPECT_EQ(zoomOpacity(ZoomRole::pushed, 0.124), 0.0);
  // Halfway between 0.125 and 0.25, so a linear fade over that interval gives 0.5; the checks at
  // 0.124 and 0.251 sit just outside its two ends.
  EXPECT_NEAR(zoomOpacity(ZoomRole::pushed, 0.1875), 0.5, 1e-9);
  EXPECT_EQ(zoomOpacity(ZoomRole::pushed, 0.251), 1.0);
  EXPECT_EQ(zoomOpacity(ZoomRole::covered, 0.08), 1.0);
  EXPECT_EQ(zoomOpacity(ZoomRole::covered, 0.21), 0.0);
  // From 0.85 to 1.00 is 0.15, so 0.91 means 40% of the growth is done after a sixth of the
  // progress.
  EXPECT_NEAR(zoomScale(ZoomRole::pushed, 0.166666), 0.91, 1e-6);
  double previous = 0;
  for (double t = 0; t <= 1.0; t += 0.01) {
    const double c = zoomScaleCurve(t);
    EXPECT_GE(c, previous - 1e-12) << t;
    previous = c;
  }
}

TEST(ZoomCurves, FourRoles) {
  struct Case {
    ZoomRole role;
    double scale0, scale1, opacity0, opacity1;
  };
  // End values at progress 0 and 1. A push pairs pushed with covered, a pop pairs popped with
  // uncovered.
  const Case cases[] = {
      {ZoomRole::pushed, 0.85, 1.00, 0, 1},
      {ZoomRole::popped, 1.00, 0.90, 1, 0},
      {ZoomRole::covered, 1.00, 1.05, 1, 0},
      {ZoomRole::uncovered, 1.10, 1.00, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.role));
    EXPECT_NEAR(zoomScale(c.role, 0), c.scale0, 1e-9);
    EXPECT_NEAR(zoomScale(c.role, 1), c.scale1, 1e-9);
    EXPECT_EQ(zoomOpacity(c.role, 0), c.opacity0);
    EXPECT_EQ(zoomOpacity(c.role, 1), c.opacity1);
  }
  // Both end values are 1, so only a point in between can show that this role does not fade at
  // all.
  EXPECT_EQ(zoomOpacity(ZoomRole::uncovered, 0.15), 1.0);
  // With the first argument at 1, a second of exactly 0 or 1 needs no snapshot; a value in
  // between, or a first argument other than 1, does.
  EXPECT_FALSE(zoomWantsSnapshot(1.0, 1.0));
  EXPECT_FALSE(zoomWantsSnapshot(1.0, 0.0));
  EXPECT_TRUE(zoomWantsSnapshot(1.0, 0.5));
  EXPECT_TRUE(zoomWantsSnapshot(0.95, 1.0));
}

class ZoomStackTest : public ::testing::Test {
 protected:
  QQuickItem* load(const QByteArray& qml) {
    QQuickItem* item = ui.create(qml);
    if (item == nullptr) return nullptr;
    ui.window.resize(100, 100);
    ui.window.setColor(Qt::white);
    ui.show(item);
    return item;
  }

  // Declared before the window, so it is constructed first and outlives the window and its items.
  StepAnimations clock;
  testing::QmlWindow ui{{}, "import QtQuick\nimport QtQuick.Controls\nimport Meridale\n"};
};

const QByteArray kStack = R"(StackView {
    width: 100; height: 100
    TazelZoomTransitions { id: zoom }
    pushEnter: zoom.pushEnter; pushExit: zoom.pushExit
    popEnter: zoom.popEnter; popExit: zoom.popExit
    property Component page: Rectangle {
        property alias title: title
        color: "red"
        Rectangle { id: title; objectName: "app-title"; x: 10; y: 10; width: 20; height: 10 }
    }
    initialItem: page
    function pushPage() { return push(page) }
    function popPage() { pop() }
})";

// Passing true creates the attached object if the item has none yet.
ZoomPage* zoomOf(QObject* item) {
  return qobject_cast<ZoomPage*>(qmlAttachedPropertiesObject<ZoomTransition>(item, true));
}

TEST_F(ZoomStackTest, PushAndPopPlayTheRolesAndRestUnchanged) {
  QQuickItem* stack = load(kStack);
  ASSERT_TRUE(stack);
  auto* first = stack->property("currentItem").value<QQuickItem*>();
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->property("layer").value<QObject*>()->property("enabled").toBool());

  QVariant pushed;
  QMetaObject::invokeMethod(stack, "pushPage", Q_RETURN_ARG(QVariant, pushed));
  auto* second = pushed.value<QQuickItem*>();
  ASSERT_TRUE(second);
  clock.step(150);
  ZoomPage* in = zoomOf(second);
  ZoomPage* out = zoomOf(first);
  EXPECT_TRUE(in->running());
  EXPECT_EQ(in->role(), ZoomTransition::Pushed);
  EXPECT_EQ(out->role(), ZoomTransition::Covered);
  EXPECT_NEAR(second->scale(), zoomScale(ZoomRole::pushed, in->progress()), 1e-9);
  EXPECT_NEAR(first->scale(), zoomScale(ZoomRole::covered, out->progress()), 1e-9);
  EXPECT_TRUE(in->snapshot());
  // The shared title keeps its size on screen while its page grows.
  auto* title = second->property("title").value<QQuickItem*>();
  // The mapping includes the page's scale: at 0.91 about the centre, an uncorrected title would be
  // 18.2 wide and start at 13.6.
  const QRectF onScreen = title->mapRectToScene(QRectF(0, 0, 20, 10));
  EXPECT_NEAR(onScreen.width(), 20, 1e-6);
  EXPECT_NEAR(onScreen.left(), 10, 1e-6);

  clock.step(400);
  EXPECT_FALSE(in->running());
  EXPECT_FALSE(in->snapshot());
  EXPECT_EQ(second->scale(), 1.0);
  EXPECT_EQ(second->opacity(), 1.0);
  EXPECT_NEAR(title->mapRectToScene(QRectF(0, 0, 20, 10)).width(), 20, 1e-9);

  QMetaObject::invokeMethod(stack, "popPage");
  // One short step keeps the pop near its start, where the uncovered page is still close to 1.10.
  // From here only the first page is read, since StackView destroys a popped page it created from
  // a Component.
  clock.step(16);
  EXPECT_EQ(out->role(), ZoomTransition::Uncovered);
  EXPECT_EQ(first->opacity(), 1.0);
  EXPECT_GT(first->scale(), 1.0);
  clock.step(400);
  EXPECT_EQ(first->scale(), 1.0);
  EXPECT_FALSE(out->snapshot());
}

}  // namespace
}  // namespace meridale
