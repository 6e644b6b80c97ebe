#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

#include <test_support/event_loop.h>

#include "app_router.h"
#include "qml_module/app_qml_module.h"
#include "shell/router.h"

namespace meridale {
namespace {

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
    useAppQmlModule(engine);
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
    AppRouter::instance()->setRouter(router);

    QQmlComponent component(&engine);
    component.setData("import Meridale\nRouterView { animated: false }", QUrl("r.qml"));
    view.reset(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(view) << component.errorString().toStdString();
    window.resize(360, 640);
    view->setParentItem(window.contentItem());
    view->setSize(QSizeF(360, 640));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    view.reset();
    AppRouter::instance()->setRouter(nullptr);
  }

  QQuickItem* navigator(const QString& name) { return find(view.get(), "navigator-" + name); }
  static QQuickItem* find(QQuickItem* item, const QString& objectName) {
    if (item->objectName() == objectName) return item;
    for (auto* child : item->childItems()) {
      if (auto* found = find(child, objectName)) return found;
    }
    return nullptr;
  }
  QStringList keys(const QString& name) { return navigator(name)->property("keys").toStringList(); }
  // The text of the page on top of a navigator.
  QString topTitle(const QString& name) {
    auto* page = navigator(name)->property("currentPage").value<QQuickItem*>();
    if (page == nullptr) return {};
    auto* shown = page->property("view").value<QQuickItem*>();
    return shown ? shown->property("title").toString() : QString();
  }

  QQmlEngine engine;
  QQuickWindow window;
  std::shared_ptr<Router> router;
  std::unique_ptr<QQuickItem> view;
};

TEST_F(NavigatorViewTest, EachNavigatorShowsItsShellsPagesAndRoutesWithoutAViewShowTheirName) {
  ASSERT_TRUE(navigator("main") && navigator("onboarding") && navigator("root"));
  EXPECT_EQ(keys("main").size(), 1);
  EXPECT_TRUE(keys("onboarding").isEmpty());

  router->go("/settings/about");
  EXPECT_EQ(keys("main").size(), 2);
  EXPECT_EQ(navigator("main")->property("depth").toInt(), 2);
  EXPECT_EQ(topTitle("main"), "about");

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
  EXPECT_EQ(keys("main").front(), settingsKey);
  EXPECT_EQ(navigator("main")->property("depth").toInt(), 2);
  EXPECT_EQ(topTitle("main"), "");  // the home route's view is built: no placeholder title
  router->go("/home");
  EXPECT_EQ(keys("main").size(), 1);
  EXPECT_EQ(navigator("main")->property("depth").toInt(), 1);
}

TEST_F(NavigatorViewTest, AnUnknownLocationShowsTheErrorPageOnTheRootNavigator) {
  router->go("/nowhere");
  EXPECT_EQ(keys("root").size(), 1);
  EXPECT_TRUE(navigator("root")->isVisible());
  EXPECT_EQ(topTitle("root"), "Not found");
  router->go("/home");
  EXPECT_FALSE(navigator("root")->isVisible());
}

TEST_F(NavigatorViewTest, ExtrasFromTheViewsReachTheRouteState) {
  AppRouter::instance()->push("/settings", QString("from QML"));
  EXPECT_EQ(std::any_cast<std::string>(router->pages().back().state.extra), "from QML");
  EXPECT_EQ(AppRouter::instance()->location(), "/settings");
  EXPECT_TRUE(AppRouter::instance()->pop(true));
  EXPECT_EQ(AppRouter::instance()->location(), "/home");
}

}  // namespace
}  // namespace meridale
