/*
 * Checks where navigation ends, and with which page arguments, by running the application's route
 * table through a Router against adjustable facts. The table is built once per test from a shared
 * FakeFacts and consults it while navigating, so a test changes the facts and navigates again
 * without rebuilding anything. Each navigation gets a fresh router that begins at /home, which
 * keeps cases independent of one another. The onboarding guard is also called directly, with its
 * inputs written out as table rows.
 */
#include <gtest/gtest.h>

#include <QVariantMap>

#include <memory>
#include <string>
#include <vector>

#include <shell/app_routes.h>
#include <shell/page_args.h>
#include <shell/router.h>
#include <tazel_logger_testing/log_recorder.h>

namespace meridale {
namespace {

// The defaults describe an onboarded, signed-in, verified user whom the guard lets through, so a
// test names only what differs. In CloudUserFacts the cases use the first flag for anonymous and
// the second for verified.
struct FakeFacts final : RouteFacts {
  bool notOnboarded_ = false;
  bool onboarded_ = true;
  bool isAuthenticated_ = true;
  bool hasAccount_ = true;
  bool hasUser_ = true;
  bool isAnonymous_ = false;
  std::optional<CloudUserFacts> cloudUser_ = CloudUserFacts{false, true};
  bool hasServerConfigs_ = true;
  bool demoPending_ = false;

  bool notOnboarded() const override { return notOnboarded_; }
  bool onboarded() const override { return onboarded_; }
  bool isAuthenticated() const override { return isAuthenticated_; }
  bool hasAccount() const override { return hasAccount_; }
  bool hasUser() const override { return hasUser_; }
  bool isAnonymous() const override { return isAnonymous_; }
  std::optional<CloudUserFacts> cloudUser() const override { return cloudUser_; }
  bool hasServerConfigs() const override { return hasServerConfigs_; }
  bool demoPending() const override { return demoPending_; }
};

class AppRoutesTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeFacts> facts = std::make_shared<FakeFacts>();
  // Declared after facts because its initializer uses them; members are initialized in declaration
  // order.
  std::shared_ptr<const RouteTable> table = std::make_shared<const RouteTable>(appRoutes(facts));

  Router router(const std::string& initial = "/home") {
    return Router(table, {.initialLocation = initial, .redirect = appTopLevelRedirect});
  }
  // Where a navigation from the home page ends.
  std::string land(const std::string& location, std::any extra = {}) {
    auto r = router();
    r.go(location, std::move(extra));
    // A location that matches no route yields a page with an error, reported here as the plain
    // word so that it can stand in a table of expected landings.
    return r.pages().back().error.empty() ? r.location() : "error";
  }
  QVariantMap arguments(const std::string& location, std::any extra = {}) {
    auto r = router();
    r.go(location, std::move(extra));
    // The pointer form of any_cast gives null for another type, so a page without a map yields an
    // empty one, in which a lookup finds an invalid QVariant.
    const auto* map = std::any_cast<QVariantMap>(&r.pages().back().arguments);
    return map ? *map : QVariantMap();
  }
};

// The rows overlap on purpose, to pin which rule wins. For someone not onboarded, a missing
// account comes before an unverified address (row 2 gives /sign-in). For someone onboarded, the
// unverified address comes first, even before a missing sign-in (row 6 gives /verify-email). Being
// anonymous exempts from verification, as rows 5, 7 and 10 show.
TEST_F(AppRoutesTest, TheOnboardingGuardReturnsItsTableRowsInOrder) {
  struct Row {
    // Names the rule rather than the position, so 5 and 10 occur twice, each reached with
    // different inputs.
    int number;
    OnboardingGuardInputs in;
    std::optional<std::string> to;
  };
  // notOnboarded, isAuthenticated, hasAccount, isAnonymous, unverified, demoPending
  const std::vector<Row> rows = {
      {1, {true, false, true, true, true, true}, "/sign-in"},
      {2, {true, true, false, false, true, false}, "/sign-in"},
      {3, {true, true, false, true, true, false}, "/setup"},
      {4, {true, true, true, false, true, true}, "/verify-email"},
      {5, {true, true, true, true, true, false}, "/setup"},
      {5, {true, true, true, false, false, false}, "/setup"},
      {6, {false, false, false, false, true, true}, "/verify-email"},
      {7, {false, false, true, true, true, true}, "/welcome"},
      {8, {false, true, false, false, false, true}, "/welcome"},
      {9, {false, true, true, true, true, true}, "/demo"},
      {10, {false, true, true, false, false, false}, std::nullopt},
      {10, {false, true, true, true, true, false}, std::nullopt},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(onboardingGuard(row.in), row.to) << "row " << row.number;
  }
}

TEST_F(AppRoutesTest, TheGuardReadsAMissingCloudUserAsVerified) {
  // Without a cloud user there is nothing to verify and the guard lets the visitor pass; the same
  // facts with an unverified user give /verify-email.
  facts->cloudUser_.reset();
  EXPECT_EQ(onboardingGuard(*facts), std::nullopt);
  facts->cloudUser_ = CloudUserFacts{false, false};
  EXPECT_EQ(onboardingGuard(*facts), "/verify-email");
}

TEST_F(AppRoutesTest, EveryMainShellLocationIsGuardedExceptForgotPassword) {
  facts->notOnboarded_ = true;
  facts->onboarded_ = false;
  facts->isAuthenticated_ = false;
  // With no cloud user, /sign-in keeps the visitor instead of sending them on, so the landing seen
  // is the guard's own answer.
  facts->cloudUser_.reset();
  for (const std::string location :
       {"/home", "/create", "/entity/e1", "/entity/e1/edit", "/settings",
        "/settings/about/licenses", "/settings/changelogs/1.0", "/buttons-storyboard",
        "/branding-storyboard"}) {
    EXPECT_EQ(land(location), "/sign-in") << location;
  }
  // Both must stay reachable for a visitor who is signed out, under the same facts that send the
  // others to /sign-in.
  EXPECT_EQ(land("/forgot-password"), "/forgot-password");
  EXPECT_EQ(land("/welcome"), "/welcome");
}

// Follows redirects to their end rather than checking a single hop, so a case's facts must also
// let the target page keep the visitor.
TEST_F(AppRoutesTest, EachRouteRedirectSendsWhereItsRuleSays) {
  struct Case {
    std::string name;
    std::function<void(FakeFacts&)> set;
    std::string location;
    std::string lands;
    std::any extra = {};
  };
  const std::vector<Case> cases = {
      {"top-level root", {}, "/", "/home"},
      {"top-level deep link", {}, "/link", "/home"},
      {"internet: authenticated", {}, "/internet-required", "/home"},
      {"internet: configuration known",
       [](FakeFacts& f) {
         // The server configuration stays known by default, which is what turns the result into
         // /welcome; the next case takes it away and the visitor stays.
         f.isAuthenticated_ = false;
         f.notOnboarded_ = true;
       },
       "/internet-required", "/welcome"},
      {"internet: nothing known",
       [](FakeFacts& f) {
         f.isAuthenticated_ = false;
         f.hasServerConfigs_ = false;
       },
       "/internet-required", "/internet-required"},
      {"setup: onboarded", {}, "/setup", "/home"},
      {"setup: not onboarded", [](FakeFacts& f) { f.onboarded_ = false; }, "/setup", "/setup"},
      {"demo: no user entity",
       [](FakeFacts& f) {
         // Both facts are needed: /demo sends a missing user entity to /setup, and /setup would
         // send an onboarded user on to /home.
         f.hasUser_ = false;
         f.onboarded_ = false;
       },
       "/demo", "/setup"},
      {"demo: user entity", [](FakeFacts& f) { f.demoPending_ = true; }, "/demo", "/demo"},
      {"demo pending from home", [](FakeFacts& f) { f.demoPending_ = true; }, "/home", "/demo"},
      {"sign-in: fully signed in", {}, "/sign-in", "/home"},
      {"sign-in: linking stays", {}, "/sign-in", "/sign-in", std::string("linking")},
      {"sign-in: linking from the views", {}, "/sign-in", "/sign-in", QString("linking")},
      {"sign-in: no user entity",
       [](FakeFacts& f) {
         f.hasUser_ = false;
         f.onboarded_ = false;
       },
       "/sign-in", "/setup"},
      {"sign-in: anonymous stays",
       [](FakeFacts& f) {
         // isAnonymous_ stays false here, so the difference from the fully signed-in case comes
         // from the cloud user's record alone.
         f.cloudUser_ = CloudUserFacts{true, false};
       },
       "/sign-in", "/sign-in"},
      {"sign-in: no cloud user", [](FakeFacts& f) { f.cloudUser_.reset(); }, "/sign-in",
       "/sign-in"},
      {"verify: verified", {}, "/verify-email", "/home"},
      {"verify: unverified e-mail user",
       [](FakeFacts& f) {
         f.cloudUser_ = CloudUserFacts{false, false};
       },
       "/verify-email", "/verify-email"},
      {"verify: unverified from anywhere in main",
       [](FakeFacts& f) {
         f.cloudUser_ = CloudUserFacts{false, false};
       },
       "/settings", "/verify-email"},
      {"verify: anonymous never",
       [](FakeFacts& f) {
         // Set together with the cloud record because the landing on /home passes the guard too,
         // which exempts anonymous users from verification through this fact.
         f.isAnonymous_ = true;
         f.cloudUser_ = CloudUserFacts{true, false};
       },
       "/verify-email", "/home"},
      {"entity: blank id", {}, "/entity/%20%20", "/home"},
      {"entity: id", {}, "/entity/e1", "/entity/e1"},
      {"changelog: create", {}, "/settings/create-changelog", "/settings/changelogs"},
      {"changelog: edit", {}, "/settings/changelogs/1.2/edit", "/settings/changelogs"},
      {"changelog: details", {}, "/settings/changelogs/1.2", "/settings/changelogs/1.2"},
      {"accessibility: guarded",
       [](FakeFacts& f) {
         f.isAuthenticated_ = false;
         f.hasAccount_ = false;
       },
       "/accessibility", "/welcome"},
      {"unknown", {}, "/nowhere", "error"},
  };
  for (const auto& c : cases) {
    *facts = FakeFacts();
    // Cases that run on the default facts leave this empty, and calling an empty std::function
    // would throw.
    if (c.set) c.set(*facts);
    EXPECT_EQ(land(c.location, c.extra), c.lands) << c.name;
  }
}

TEST_F(AppRoutesTest, TheDeepLinkIsLogged) {
  auto recorder = testing::LogRecorder::install();
  EXPECT_EQ(land("/link"), "/home");
  // The match spans the line break, so the message and its JSON context must be logged together in
  // this form.
  EXPECT_NE(recorder->all().find("App check deep link detected. Redirecting to home.\n"
                                 "{\"matchedLocation\":\"/link\"}"),
            std::string::npos);
}

TEST_F(AppRoutesTest, ArgumentsComeFromTheExtraTheQueryOrThePath) {
  EXPECT_EQ(arguments("/accessibility?onboarding=true")["onboarding"], true);
  // Only the text "true" counts as true; another value or a missing query gives false.
  EXPECT_EQ(arguments("/accessibility?onboarding=yes")["onboarding"], false);
  EXPECT_EQ(arguments("/accessibility")["onboarding"], false);

  EXPECT_EQ(arguments("/create", std::string("Paris"))["initialSearchText"], "Paris");
  // An extra of an unexpected type is dropped, not converted: 42 does not become the search text
  // "42".
  EXPECT_FALSE(arguments("/create", 42)["initialSearchText"].isValid());

  // With the default facts /sign-in redirects to /home, and the arguments read would be those of
  // the home page.
  facts->cloudUser_.reset();
  EXPECT_EQ(arguments("/sign-in", true)["signUp"], true);
  EXPECT_EQ(arguments("/sign-in", std::string("linking"))["linking"], true);
  EXPECT_EQ(arguments("/sign-in")["signUp"], false);
  EXPECT_EQ(arguments("/sign-in")["linking"], false);
  facts->cloudUser_ = CloudUserFacts{false, true};

  const auto fromPath = arguments("/entity/e1/edit")["args"].value<EntityPageArgs>();
  EXPECT_EQ(fromPath, (EntityPageArgs{"e1", nullptr, false, false}));
  // Both flags differ from what the path alone yields, so arguments rebuilt from the path would
  // not compare equal. The extra is taken as a plain value and wrapped in a QVariant.
  const EntityPageArgs given{"e2", nullptr, true, true};
  EXPECT_EQ(arguments("/entity/e2", given)["args"].value<EntityPageArgs>(), given);
  EXPECT_EQ(arguments("/entity/e2", QVariant::fromValue(given))["args"].value<EntityPageArgs>(),
            given);

  EXPECT_EQ(arguments("/settings/changelogs/3.0")["args"].value<ChangelogPageArgs>().version,
            "3.0");
}

TEST_F(AppRoutesTest, PageKindsAndNamesFollowTheTable) {
  std::map<std::string, std::pair<std::string, PageKind>> byPath;
  for (const auto& node : table->nodes()) {
    // A route without a name is entered as "-". Two nodes with the same full path would overwrite
    // each other here and lower the count checked below.
    byPath[node.fullPath] = {node.route->name.value_or("-"), node.route->kind};
  }
  EXPECT_EQ(byPath.size(), 30u);
  EXPECT_EQ(byPath["/welcome"], std::make_pair(std::string("/welcome"), PageKind::zoom));
  EXPECT_EQ(byPath["/forgot-password"],
            std::make_pair(std::string("/forgot-password"), PageKind::zoom));
  EXPECT_EQ(byPath["/settings/about/licenses"],
            std::make_pair(std::string("/licenses"), PageKind::material));
  EXPECT_EQ(byPath["/settings/changelogs/:version/edit"],
            std::make_pair(std::string("-"), PageKind::material));
  EXPECT_EQ(byPath["/entity/:id/edit"], std::make_pair(std::string("-"), PageKind::material));
  // The last entry of the match chain is the page itself, and its shell is an index into the
  // table's shells.
  EXPECT_EQ(table->node(table->match(Location::parse("/welcome"))->chain.back()).shell, 0);
  EXPECT_EQ(table->shells()[0].view, "SkyShellBackground");
}

}  // namespace
}  // namespace meridale
