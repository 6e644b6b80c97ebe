/*
 * Builds a ResponsivePage with one child from inline QML, sizes it and compares the geometry with
 * a table. layOut makes a new engine and page for each row and returns plain numbers, so no QML
 * object outlives the call.
 */
#include <gtest/gtest.h>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

#include "qml_module/app_qml_module.h"

namespace meridale {
namespace {

struct Placed {
  qreal frameWidth;
  qreal childWidth;
  qreal childX;  // in the page
};

Placed layOut(qreal width, qreal breakpoint, qreal maxWidth) {
  QQmlEngine engine;
  useAppQmlModule(engine);
  QQmlComponent component(&engine);
  component.setData(R"(import QtQuick
import Meridale
ResponsivePage {
  height: 700
  Rectangle { objectName: "child"; implicitHeight: 300 }
})",
                    QUrl(QStringLiteral("page.qml")));
  // Declared after the engine and the component, so the page is destroyed before them.
  std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem*>(component.create()));
  EXPECT_TRUE(page) << component.errorString().toStdString();
  if (!page) return {};
  page->setProperty("breakpoint", breakpoint);
  page->setProperty("maxWidth", maxWidth);
  page->setWidth(width);
  auto* child = page->findChild<QQuickItem*>("child");
  auto* frame = page->findChild<QQuickItem*>("frame");
  return {frame->width(), child->width(), child->mapToItem(page.get(), QPointF()).x()};
}

TEST(ResponsivePageTest, NarrowWindowsGetTheChildAloneWideOnesACentredColumn) {
  // A maxWidth of 0 sets no limit: the frame keeps all 1300. The child's x is half of what is left
  // beside it, (1500 - 600) / 2 = 450, and is not rounded to whole pixels: (801 - 800) / 2 = 0.5.
  const struct {
    qreal width, breakpoint, maxWidth;
    Placed expected;
  } cases[] = {
      {800, 800, 0, {800, 800, 0}},    // the login screen at its breakpoint
      {801, 800, 0, {801, 800, 0.5}},  // one pixel wider: centred, at most 800
      {1300, 800, 0, {1300, 800, 250}},
      {1500, 600, 1200, {1200, 600, 450}},  // the forgot-password page
      {500, 600, 1200, {500, 500, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const Placed placed = layOut(c.width, c.breakpoint, c.maxWidth);
    EXPECT_DOUBLE_EQ(placed.frameWidth, c.expected.frameWidth);
    EXPECT_DOUBLE_EQ(placed.childWidth, c.expected.childWidth);
    EXPECT_DOUBLE_EQ(placed.childX, c.expected.childX);
  }
}

}  // namespace
}  // namespace meridale
