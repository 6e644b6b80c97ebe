#include <gtest/gtest.h>
#include <QQuickItem>
#include <QTest>

#include <cmath>

#include "qml_testing/qml_window.h"
#include "ui/zoom_curves.h"
#include "ui/zoom_transition.h"

namespace meridale {
namespace {

// A push half-way on Mesa's OpenGL, where the pages are drawn from their layers.
TEST(ZoomGl, HalfWayFrameBlendsBothPagesWithoutScrim) {
  testing::QmlWindow ui(QSize(100, 100));
  ui.window.setColor(Qt::white);
  QQuickItem* root = ui.load(R"(Item {
    width: 100; height: 100
    property alias below: below
    property alias above: above
    Rectangle { id: below; anchors.fill: parent; color: "#ff0000" }
    Rectangle { id: above; anchors.fill: parent; color: "#0000ff" }
})");
  ASSERT_TRUE(root);

  auto* below = root->property("below").value<QQuickItem*>();
  auto* above = root->property("above").value<QQuickItem*>();
  auto* out = qobject_cast<ZoomPage*>(qmlAttachedPropertiesObject<ZoomTransition>(below));
  auto* in = qobject_cast<ZoomPage*>(qmlAttachedPropertiesObject<ZoomTransition>(above));
  const double t = 0.15;
  out->setRole(ZoomTransition::Covered);
  in->setRole(ZoomTransition::Pushed);
  for (ZoomPage* page : {out, in}) {
    page->setProgress(t);
    page->setRunning(true);
    EXPECT_TRUE(page->snapshot());
  }
  const QImage frame = ui.window.grabWindow();
  const double a = zoomOpacity(ZoomRole::covered, t);
  const double b = zoomOpacity(ZoomRole::pushed, t);
  auto expect = [](QRgb pixel, double r, double g, double bl) {
    EXPECT_NEAR(qRed(pixel), r, 2);
    EXPECT_NEAR(qGreen(pixel), g, 2);
    EXPECT_NEAR(qBlue(pixel), bl, 2);
  };
  // Centre: blue at b over red at a over white; nothing darker than that.
  const double r1 = 255, g1 = 255 * (1 - a), b1 = 255 * (1 - a);
  expect(frame.pixel(50, 50), r1 * (1 - b), g1 * (1 - b), b1 * (1 - b) + 255 * b);
  // The pushed page is still smaller than the window: its margin shows only the page below.
  const double margin = 50 * (1 - zoomScale(ZoomRole::pushed, t));
  ASSERT_GT(margin, 3);
  expect(frame.pixel(1, 1), r1, g1, b1);

  // At rest both are live, unscaled and opaque.
  for (ZoomPage* page : {out, in}) page->setRunning(false);
  EXPECT_FALSE(in->snapshot());
  expect(ui.window.grabWindow().pixel(1, 1), 0, 0, 255);
  delete root;
}

}  // namespace
}  // namespace meridale
