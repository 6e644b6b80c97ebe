/*
 * Loads RootView.qml into a real window and checks what it shows and how it answers keys and
 * clicks. The fixture builds a router of three routes, puts the shell into a known running state
 * and only then creates the view over both. A test changes the shell through shell_ and looks at
 * items by name, at the notice text or at the router's location. The shell and viewsRouter() are
 * shared by the whole process, so SetUp sets the state it relies on and TearDown unhooks what
 * belongs to the fixture.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

#include <shell/router.h>
#include <shell/views_router.h>
#include <test_support/event_loop.h>

#include "app_shell.h"
#include "qml_module/app_qml_module.h"
#include "qml_testing/qml_window.h"

namespace meridale {
namespace {

// The path doubles as the route's name, which keeps the names distinct. All routes share one view
// name, as the tests compare locations and look into no page.
RouteDefinition route(std::string path) {
  RouteDefinition r;
  r.path = path;
  r.name = path;
  r.view = "NotBuiltYet";
  return r;
}

// The root view over a small router, with the shell's state set by hand.
class RootViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useAppQmlModule(engine);
    ShellDefinition shell{"main", "", {}, {route("/home"), route("/settings"), route("/create")}};
    // Starts at /home, so a later /settings or /create can only come from a navigation in the
    // test.
    router = std::make_shared<Router>(
        std::make_shared<const RouteTable>(std::vector<ShellDefinition>{shell}),
        Router::Options{.initialLocation = "/home"});
    viewsRouter().setRouter(router);
    shell_ = AppShell::instance();
    // An earlier test may have left other values in the shared shell, so they are set before the
    // view is created.
    shell_->setTrayMode(false);
    shell_->setUnsupportedVersion(false);
    shell_->setTitleBarHeight(32);
    AppShell::Actions actions;
    // Counts instead of ending the process.
    actions.exitNow = [this] { ++exits; };
    shell_->setActions(actions);
    shell_->setRunning();

    QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Meridale/RootView.qml"));
    // The cast gives null when the QML fails to load or its root is no Item; the assertion then
    // prints the component's errors and the test body is skipped.
    root.reset(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    window.resize(360, 700);
    // This sets the visual parent only: `root` still owns the item.
    root->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    // The view goes first, while the router and the engine it was built on are still there.
    root.reset();
    viewsRouter().setRouter(nullptr);
    // The exit action captured this fixture, which the shell outlives.
    shell_->setActions({});
  }
  // A missing item counts as not shown, so a false result covers both hidden and never created.
  // isVisible() is also false when a parent is hidden.
  bool shown(const char* name) {
    QQuickItem* item = testing::findItem(root.get(), name);
    return item != nullptr && item->isVisible();
  }

  // Members are destroyed in reverse order, so the engine outlives the window and the view.
  QQmlEngine engine;
  QQuickWindow window;
  std::shared_ptr<Router> router;
  std::unique_ptr<QQuickItem> root;
  AppShell* shell_ = nullptr;
  int exits = 0;
};

TEST_F(RootViewTest, TrayModeRemovesTheWindowButtonsAndTheDragStripLive) {
  EXPECT_TRUE(shown("windowButtons"));
  EXPECT_TRUE(shown("dragStrip"));
  // The strip is 40 high, more than the title bar height of 32 set in SetUp.
  EXPECT_EQ(testing::findItem(root.get(), "dragStrip")->height(), 40);
  shell_->setTrayMode(true);
  EXPECT_FALSE(shown("windowButtons"));
  EXPECT_FALSE(shown("dragStrip"));
  shell_->setTrayMode(false);
  EXPECT_TRUE(shown("windowButtons"));
}

TEST_F(RootViewTest, TheShortcutsOpenSettingsAndCreateFromAnyPage) {
  QTest::keyClick(&window, Qt::Key_Comma, Qt::AltModifier);
  EXPECT_EQ(router->location(), "/settings");
  // Pressed on /settings, where the first shortcut led, so it is not tied to the start page.
  QTest::keyClick(&window, Qt::Key_N, Qt::AltModifier);
  EXPECT_EQ(router->location(), "/create");
}

// Pop-ups open in the window's pop-up layer, beside the pages: right to left, what opens there
// is mirrored as the pages are, from the switch on and back.
TEST_F(RootViewTest, PopUpsMirrorWithThePages) {
  QQuickItem* layer = nullptr;
  // The layer is found by its class name, which needs no private Qt header.
  for (QQuickItem* child : window.contentItem()->childItems())
    if (child->inherits("QQuickOverlay")) layer = child;
  ASSERT_TRUE(layer);
  QQmlComponent component(&engine);
  // The probe sets no mirroring of its own, so `mirrored` turns true only when the layer passes it
  // down.
  component.setData("import QtQuick\nItem { property bool mirrored: LayoutMirroring.enabled }",
                    QUrl(QStringLiteral("popup.qml")));
  std::unique_ptr<QQuickItem> popup(qobject_cast<QQuickItem*>(component.create()));
  ASSERT_TRUE(popup) << component.errorString().toStdString();
  popup->setParentItem(layer);
  EXPECT_FALSE(popup->property("mirrored").toBool());
  QGuiApplication::setLayoutDirection(Qt::RightToLeft);
  EXPECT_TRUE(popup->property("mirrored").toBool());
  // The direction belongs to the application, so switching back also keeps later tests left to
  // right.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  EXPECT_FALSE(popup->property("mirrored").toBool());
}

TEST_F(RootViewTest, TheForcedUpdateScreenTakesEveryPointerEventUntilTheFlagClears) {
  shell_->setUnsupportedVersion(true);
  testing::drainEvents();
  ASSERT_TRUE(shown("forcedUpdate"));
  // A click where the close button lies reaches nothing beneath.
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(337, 16));
  // The point (337, 16) is 23 from the right edge of the 360 wide window and halfway down the 32
  // high title bar.
  EXPECT_EQ(exits, 0);
  // A shortcut still navigates beneath it.
  QTest::keyClick(&window, Qt::Key_Comma, Qt::AltModifier);
  EXPECT_EQ(router->location(), "/settings");
  shell_->setUnsupportedVersion(false);
  EXPECT_FALSE(shown("forcedUpdate"));
}

TEST_F(RootViewTest, AFailedStartShowsTheErrorInFullAndScrolls) {
  // To fit the 700 high window, 200 lines would have to be 3.5 high or less, so the text has to
  // scroll.
  const QString error = QString("Box store could not open: ") + QString("line\n").repeated(200);
  shell_->setFailed(error);
  testing::drainEvents();
  auto* scroll = testing::findItem(root.get(), "failureScroll");
  ASSERT_TRUE(scroll);
  EXPECT_TRUE(scroll->isVisible());
  EXPECT_GT(scroll->property("contentHeight").toReal(), scroll->height());
  EXPECT_FALSE(testing::findItem(root.get(), "routerView")->isVisible());
  shell_->setRunning();
}

TEST_F(RootViewTest, AKeyringThatAnswersLateWithdrawsItsNoticeOnly) {
  // Beside a store moved aside at this start.
  shell_->noteMovedAside("/data/boxes.sqlite", "/data/boxes.sqlite.damaged");
  // The moved store is noted first and shows up in startNotice() after this call; the keyring's
  // notice below needs no such call.
  shell_->tellStartNotices(nullptr);
  const QString movedAside = shell_->startNotice();
  ASSERT_FALSE(movedAside.isEmpty());
  shell_->noteKeyringFailed(nullptr, true);
  // Counting line breaks against the earlier text works however many lines that text has.
  ASSERT_EQ(shell_->startNotice().count(u'\n'), movedAside.count(u'\n') + 1);
  shell_->noteKeyringBack();
  EXPECT_EQ(shell_->startNotice(), movedAside);
  // Clears the first notice, so the second half starts with the keyring's alone.
  shell_->dismissStartNotice();

  // Alone: the bar goes.
  shell_->noteKeyringFailed(nullptr, true);
  testing::drainEvents();
  ASSERT_TRUE(shown("startNotice"));
  shell_->noteKeyringBack();
  testing::drainEvents();
  EXPECT_FALSE(shown("startNotice"));
  EXPECT_TRUE(shell_->startNotice().isEmpty());
}

}  // namespace
}  // namespace meridale
