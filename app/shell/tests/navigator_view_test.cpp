/*
 * Shows the QML RouterView in a window and checks that its navigators mirror the router's page
 * stack. The tests navigate through the Router or the AppRouter singleton, then find the navigator
 * items by name and read their properties. Those reads follow the navigation directly, without
 * running the event loop, so the view has to update within the call.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include <memory>

#include <test_support/event_loop.h>

#include "app_router.h"
#include "qml_testing/qml_window.h"
#include "shell/router.h"

namespace meridale {
namespace {

// The path doubles as the name, which the placeholder page shows as its title: the child "about"
// of "/settings" is titled "about", not "/settings/about".
RouteDefinition route(std::string path, std::string view, PageKind kind = PageKind::material,
                      std::vector<RouteDefinition> children = {}) {
  RouteDefinition r;
  r.path = path;
  r.name = path;
  r.view = std::move(view);
  r.kind = kind;
  r.children = std::move(children);
  return r;
}

// The router's pages as the views show them: two shells, one of them nested.
class NavigatorViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ShellDefinition onboarding{
        "onboarding", "", {}, {route("/welcome", "NotBuiltYet", PageKind::zoom)}};
    ShellDefinition main{
        "main",
        "",
        {},
        {route("/home", "RoutePlaceholderPage"),
         route("/settings", "NotBuiltYet", PageKind::material, {route("about", "NotBuiltYet")})}};
    router = std::make_shared<Router>(
        std::make_shared<const RouteTable>(std::vector<ShellDefinition>{onboarding, main}),
        Router::Options{.initialLocation = "/home"});
    // The RouterView below is given no router of its own, so the singleton must hold one before
    // the view is created.
    AppRouter::instance()->setRouter(router);

    // Without animation a navigator reaches its final depth at once, which the immediate checks
    // rely on.
    view = ui.create("RouterView { animated: false }");
    ASSERT_TRUE(view);
    view->setSize(QSizeF(360, 640));
    ASSERT_TRUE(ui.show(view));
  }
  void TearDown() override {
    // The view is cleared while the router is still set, and only then is the router withdrawn.
    ui.clear();
    AppRouter::instance()->setRouter(nullptr);
  }

  QQuickItem* navigator(const QString& name) {
    return testing::findItem(view, "navigator-" + name);
  }
  // Dereferences the item unchecked, so the navigator must exist; the first test asserts that for
  // all three names.
  QStringList keys(const QString& name) { return navigator(name)->property("keys").toStringList(); }
  // The text of the page on top of a navigator.
  QString topTitle(const QString& name) {
    auto* page = navigator(name)->property("currentPage").value<QQuickItem*>();
    if (page == nullptr) return {};
    auto* shown = page->property("view").value<QQuickItem*>();
    // A missing property reads as an invalid QVariant, so a built page without a title gives the
    // same empty string as no page at all.
    return shown ? shown->property("title").toString() : QString();
  }

  testing::QmlWindow ui{QSize(360, 640), "import Meridale\n"};
  std::shared_ptr<Router> router;
  QQuickItem* view = nullptr;
};

TEST_F(NavigatorViewTest, EachNavigatorShowsItsShellsPagesAndRoutesWithoutAViewShowTheirName) {
  ASSERT_TRUE(navigator("main") && navigator("onboarding") && navigator("root"));
  EXPECT_EQ(keys("main").size(), 1);
  EXPECT_TRUE(keys("onboarding").isEmpty());

  router->go("/settings/about");
  EXPECT_EQ(keys("main").size(), 2);
  EXPECT_EQ(navigator("main")->property("depth").toInt(), 2);
  EXPECT_EQ(topTitle("main"), "about");

  // A push into the other shell leaves the pages of "main" in place. The two pops then remove
  // "/welcome" and "about" in turn, leaving "/settings" on top.
  router->push("/welcome");
  EXPECT_EQ(keys("onboarding").size(), 1);
  EXPECT_EQ(topTitle("onboarding"), "/welcome");
  EXPECT_EQ(AppRouter::instance()->activeShell(), 0);

  router->pop();
  EXPECT_TRUE(keys("onboarding").isEmpty());
  router->pop();
  EXPECT_EQ(navigator("main")->property("depth").toInt(), 1);
  EXPECT_EQ(topTitle("main"), "/settings");
}

TEST_F(NavigatorViewTest, ReplacingAndGoingKeepOnlyThePagesThatStay) {
  router->go("/settings/about");
  const QString settingsKey = keys("main").front();
  router->replace("/home");
  EXPECT_EQ(keys("main").size(), 2);
  // Replace swaps only the top page: [settings, about] becomes [settings, home], and the unchanged
  // key shows that the settings page was kept rather than rebuilt.
  EXPECT_EQ(keys("main").front(), settingsKey);
  EXPECT_EQ(navigator("main")->property("depth").toInt(), 2);
  EXPECT_EQ(topTitle("main"), "");  // the home route's view is built: no placeholder title
  router->go("/home");
  EXPECT_EQ(keys("main").size(), 1);
  EXPECT_EQ(navigator("main")->property("depth").toInt(), 1);
}

TEST_F(NavigatorViewTest, AnUnknownLocationShowsTheErrorPageOnTheRootNavigator) {
  router->go("/nowhere");
  // A location without a route belongs to neither shell, so its error page goes to the root
  // navigator, which is visible only while it is needed.
  EXPECT_EQ(keys("root").size(), 1);
  EXPECT_TRUE(navigator("root")->isVisible());
  EXPECT_EQ(topTitle("root"), "Not found");
  router->go("/home");
  EXPECT_FALSE(navigator("root")->isVisible());
}

TEST_F(NavigatorViewTest, ExtrasFromTheViewsReachTheRouteState) {
  AppRouter::instance()->push("/settings", QString("from QML"));
  // The QString must have become a std::string on the way, since any_cast needs the exact type and
  // throws otherwise.
  EXPECT_EQ(std::any_cast<std::string>(router->pages().back().state.extra), "from QML");
  EXPECT_EQ(AppRouter::instance()->location(), "/settings");
  EXPECT_TRUE(AppRouter::instance()->pop(true));
  EXPECT_EQ(AppRouter::instance()->location(), "/home");
}

}  // namespace
}  // namespace meridale
