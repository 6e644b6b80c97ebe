#include <QJSValue>
#include <QQuickItem>
#include <QTest>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "account_context.h"
#include "app_router.h"
#include "qml_testing/qml_window.h"
#include "shell/router.h"

namespace meridale {
namespace {

RouteDefinition route(std::string path, std::vector<RouteDefinition> children = {}) {
  RouteDefinition r;
  r.path = path;
  r.name = path;
  r.view = "NotBuiltYet";
  r.children = std::move(children);
  return r;
}

// "Link with Email" on the account page, over a router of the two shells.
TEST(AccountPageLinkTest, LinkWithEmailPushesTheSignInPageToLinkAndPopsNothing) {
  ShellDefinition onboarding{"onboarding", "", {}, {route("/sign-in")}};
  ShellDefinition main{"main", "", {}, {route("/home"), route("/settings", {route("account")})}};
  auto router = std::make_shared<Router>(
      std::make_shared<const RouteTable>(std::vector<ShellDefinition>{onboarding, main}),
      Router::Options{.initialLocation = "/settings/account"});
  AppRouter::instance()->setRouter(router);
  AccountContext::instance()->setPreviewUser(
      QVariantMap{{"signedIn", true},
                  {"uid", "u1"},
                  {"email", "ada@example.com"},
                  {"anonymous", false},
                  {"verified", true},
                  {"linked", QVariantList{QVariantMap{
                                 {"id", "google.com"}, {"label", "Google"}, {"icon", "google"}}}},
                  {"available",
                   QVariantList{QVariantMap{{"id", "password"}, {"label", "Link with Email"}}}}},
      AccountContext::Verified);

  testing::QmlWindow ui(QSize(420, 900));
  QQuickItem* page = ui.loadType("AccountPage");
  ASSERT_TRUE(page);

  // Through the item tree: rows made by a Repeater are not the page's object children.
  auto* row = testing::findItem(page, QStringLiteral("available_password"));
  ASSERT_NE(row, nullptr);
  row->property("tap").value<QJSValue>().call();
  EXPECT_EQ(router->location(), "/sign-in");
  const auto* extra = router->pages().back().state.extraAs<std::string>();
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(*extra, "linking");

  // The sign-in page closing brings the account page back, and the page pops nothing more.
  router->pop();
  QTest::qWait(20);
  EXPECT_EQ(router->location(), "/settings/account");

  // Again, with the account page gone while the sign-in page is up.
  row->property("tap").value<QJSValue>().call();
  EXPECT_EQ(router->location(), "/sign-in");
  delete page;
  router->pop();
  QTest::qWait(20);
  EXPECT_EQ(router->location(), "/settings/account");
  AppRouter::instance()->setRouter(nullptr);
}

}  // namespace
}  // namespace meridale
