#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>
#include <QWindow>

#include "utils/wall_clock/app_lifecycle.h"

namespace meridale {
namespace {

bool outOfSight(const AppLifecycle& lifecycle) {
  return lifecycle.state() == AppLifecycleState::hidden;
}

// A desktop never tells the application it is hidden: its Qt Quick windows do, minimised, closed
// to the tray or not yet shown. The tray icon and menus, other windows, do not count.
TEST(AppLifecycleTest, IsHiddenWhileNoneOfItsQuickWindowsIsOnScreen) {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  QQuickWindow window;
  window.resize(200, 200);
  AppLifecycle lifecycle;
  lifecycle.follow(app);
  EXPECT_TRUE(outOfSight(lifecycle)) << "made, not yet shown";

  window.show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !outOfSight(lifecycle); }));

  window.showMinimized();
  EXPECT_TRUE(QTest::qWaitFor([&] { return outOfSight(lifecycle); })) << "minimised";
  window.showNormal();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !outOfSight(lifecycle); })) << "shown again";

  // Another window on screen is not a page of the program.
  QWindow icon;
  icon.resize(22, 22);
  icon.show();
  window.hide();
  EXPECT_TRUE(QTest::qWaitFor([&] { return outOfSight(lifecycle); })) << "closed to the tray";

  // A window met later counts from its first showing.
  QQuickWindow later;
  later.resize(200, 200);
  later.show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !outOfSight(lifecycle); }));
  later.hide();
  EXPECT_TRUE(QTest::qWaitFor([&] { return outOfSight(lifecycle); }));
}

}  // namespace
}  // namespace meridale
