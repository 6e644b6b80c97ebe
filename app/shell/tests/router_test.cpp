/*
 * Covers navigation without any views, from the route table up to the router and its title helper.
 * The table flattens nested shell definitions into nodes and matches a location to a chain of
 * them; the router applies redirects to that match and turns the chain into a stack of pages. Each
 * push hands back a future that completes when its page leaves the stack, by whatever navigation.
 * Page changes and futures are checked right after the call, while the helper's title callbacks
 * need the event loop to run first.
 */
#include <gtest/gtest.h>

#include <QFuture>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <shell/route_table.h>
#include <shell/router.h>
#include <shell/router_helper.h>
#include <test_support/event_loop.h>

namespace meridale {
namespace {

// The view name is a constant because nothing here builds views. The name is optional since names
// must be unique in a table, while paths may repeat under different parents.
RouteDefinition route(std::string path, std::optional<std::string> name = std::nullopt,
                      std::vector<RouteDefinition> children = {}) {
  RouteDefinition r;
  r.path = std::move(path);
  r.name = std::move(name);
  r.view = "View";
  r.children = std::move(children);
  return r;
}

// Two shells like the application's: flat pages in one, nested children in the other.
std::vector<ShellDefinition> sampleShells() {
  ShellDefinition a;
  a.navigator = "a";
  a.routes = {route("/welcome", "/welcome"), route("/sign-in", "/sign-in")};
  ShellDefinition b;
  b.navigator = "b";
  // "/edit" occurs under two parents and therefore stays unnamed. The order matters too: the
  // redirect tests reach "/home" as routes[0], "/settings" as routes[2] and "about" as its
  // children[2].
  b.routes = {
      route("/home", "/home"), route("/entity/:id", "/entity", {route("/edit")}),
      route("/settings", "/settings",
            {route("account", "account"),
             route("/changelogs", "/changelogs", {route(":version", "/details", {route("/edit")})}),
             route("about", "about", {route("/licenses", "/licenses")})})};
  return {a, b};
}

std::shared_ptr<const RouteTable> sampleTable() {
  return std::make_shared<const RouteTable>(sampleShells());
}

TEST(RouteTableTest, FullPathsJoinByDroppingEmptySegments) {
  struct Case {
    std::string parent, child, joined;
  };
  for (const auto& c : std::vector<Case>{{"/", "/home", "/home"},
                                         {"/settings", "account", "/settings/account"},
                                         {"/settings", "/changelogs", "/settings/changelogs"},
                                         {"/entity/:id", "/edit", "/entity/:id/edit"},
                                         {"/settings/", "//about/", "/settings/about"},
                                         {"/", "", "/"}}) {
    // Both sides are cut at slashes and empty segments are dropped, so "/settings/" and "//about/"
    // leave "settings" and "about", joined as "/settings/about". With no segments left the result
    // is "/".
    EXPECT_EQ(joinPaths(c.parent, c.child), c.joined) << c.parent << " + " << c.child;
  }
  std::vector<std::string> fullPaths;
  const auto table = sampleTable();
  for (const auto& node : table->nodes()) fullPaths.push_back(node.fullPath);
  // Nodes are listed shell by shell and depth first, a parent before its children. Match chains
  // and pages refer to nodes by their index in this order.
  EXPECT_EQ(fullPaths, (std::vector<std::string>{
                           "/welcome", "/sign-in", "/home", "/entity/:id", "/entity/:id/edit",
                           "/settings", "/settings/account", "/settings/changelogs",
                           "/settings/changelogs/:version", "/settings/changelogs/:version/edit",
                           "/settings/about", "/settings/about/licenses"}));
}

TEST(RouteTableTest, MatchesWholeLocationsAndBindsParameters) {
  const auto table = sampleTable();
  struct Case {
    std::string location;
    std::optional<std::string> fullPath;
    RouteParams parameters;
    // Number of nodes in the chain, parents included: "/settings/changelogs/2.1.0/edit" passes
    // settings, changelogs, :version and edit, which makes 4.
    std::size_t depth = 0;
  };
  // Matching goes by whole segments, so "/homes" is not "/home", and "/entity" fails because ":id"
  // needs a segment of its own. Parameters arrive decoded ("a%20b" binds "a b"), and the query
  // plays no part in the match.
  for (const auto& c : std::vector<Case>{
           {"/home", "/home", {}, 1},
           {"home", "/home", {}, 1},
           {"//home/", "/home", {}, 1},
           {"/entity/abc", "/entity/:id", {{"id", "abc"}}, 1},
           {"/entity/a%20b/edit", "/entity/:id/edit", {{"id", "a b"}}, 2},
           {"/settings/changelogs/2.1.0/edit?x=1",
            "/settings/changelogs/:version/edit",
            {{"version", "2.1.0"}},
            4},
           {"/settings/about/licenses", "/settings/about/licenses", {}, 3},
           {"/entity", std::nullopt},
           {"/entity/a/b", std::nullopt},
           {"/", std::nullopt},
           {"/homes", std::nullopt},
       }) {
    const auto match = table->match(Location::parse(c.location));
    ASSERT_EQ(match.has_value(), c.fullPath.has_value()) << c.location;
    // The cases without a match end here, since their fullPath is empty and must not be
    // dereferenced below.
    if (!match) continue;
    EXPECT_EQ(table->node(match->chain.back()).fullPath, *c.fullPath) << c.location;
    EXPECT_EQ(match->pathParameters, c.parameters) << c.location;
    EXPECT_EQ(match->chain.size(), c.depth) << c.location;
    EXPECT_EQ(match->shell, c.fullPath->rfind("/welcome", 0) == 0 ? 0 : 1);
  }
}

TEST(RouteTableTest, NamedLocationsFillParametersAndQuery) {
  const auto table = sampleTable();
  // The slash inside the value is escaped; left as it is, it would split the id into two segments
  // and the location would no longer match "/entity/:id".
  EXPECT_EQ(table->namedLocation("/entity", {{"id", "a/b"}}), "/entity/a%2Fb");
  EXPECT_EQ(table->namedLocation("about", {}, {{"onboarding", "true"}}),
            "/settings/about?onboarding=true");
  EXPECT_EQ(table->namedLocation("/details", {{"version", "1.0"}}), "/settings/changelogs/1.0");
  // A parameter without a value throws, so a literal ":id" does not end up in a location.
  EXPECT_THROW(table->namedLocation("/entity"), std::invalid_argument);
  EXPECT_THROW(table->namedLocation("nowhere"), std::invalid_argument);
}

TEST(RouteTableTest, RouteNamesAreUnique) {
  auto shells = sampleShells();
  // The path is new, but the name is already taken by a route in the other shell: uniqueness holds
  // across the whole table and is checked on construction.
  shells[0].routes.push_back(route("/other", "/home"));
  EXPECT_THROW(RouteTable{shells}, std::invalid_argument);
}

TEST(LocationTest, QueryParametersAreDecodedAndTheLastValueWins) {
  const auto location = Location::parse("/accessibility?onboarding=true&x=1&x=a%20b");
  EXPECT_EQ(location.path, "/accessibility");
  EXPECT_EQ(location.query, (RouteParams{{"onboarding", "true"}, {"x", "a b"}}));
  // A raw space is accepted when parsing and comes out escaped when the location is written back.
  EXPECT_EQ(Location::parse("/a?b=c d").toString(), "/a?b=c%20d");
}

// Redirects that record the order in which they ran.
struct RedirectLog {
  std::vector<std::string> calls;
  // The returned function keeps a pointer to this log, so the log must outlive the routers that
  // use it and must not move. Without a target it only records the call and lets the navigation
  // continue.
  Redirect make(std::string label, std::optional<std::string> target = std::nullopt) {
    return [this, label, target](const RouteState& state) {
      calls.push_back(label + ":" + state.matchedLocation);
      return target;
    };
  }
};

TEST(RouterTest, RedirectsRunTopLevelThenShellThenRoutesOutermostFirst) {
  RedirectLog log;
  auto shells = sampleShells();
  shells[1].redirect = log.make("shell");
  shells[1].routes[2].redirect = log.make("settings");
  shells[1].routes[2].children[2].redirect = log.make("about");
  Router router(std::make_shared<const RouteTable>(shells),
                {.initialLocation = "/welcome", .redirect = log.make("top")});
  // Building the router already resolved "/welcome" and ran the top-level redirect, so those
  // entries are dropped.
  log.calls.clear();
  router.go("/settings/about/licenses");
  // The top-level and shell redirects see the full path, while a route's redirect sees only the
  // part matched down to that route. "/licenses" has no redirect and leaves no entry.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"top:/settings/about/licenses",
                                                 "shell:/settings/about/licenses",
                                                 "settings:/settings", "about:/settings/about"}));
  EXPECT_EQ(router.location(), "/settings/about/licenses");
}

TEST(RouterTest, TheFirstRedirectWinsAndMatchingStartsAgainWithTheExtraKept) {
  auto shells = sampleShells();
  shells[1].routes[0].redirect = [](const RouteState&) -> std::optional<std::string> {
    return "/settings/account";
  };
  Router router(std::make_shared<const RouteTable>(shells), {.initialLocation = "/welcome"});
  const auto resolution = router.resolve("/home", std::string("carried"));
  ASSERT_TRUE(resolution.match);
  EXPECT_EQ(resolution.location.path, "/settings/account");
  // "/home" was redirected once; "/settings/account" has no redirect of its own, so the second
  // round of matching ends there.
  EXPECT_EQ(resolution.redirects, 1);
  EXPECT_EQ(std::any_cast<std::string>(resolution.extra), "carried");
}

TEST(RouterTest, FiveRedirectsAreFollowedAndASixthEndsOnTheErrorPage) {
  // /r0 -> /r1 -> ... -> /r<n>, each a route of its own.
  const auto chain = [](int hops) {
    ShellDefinition shell;
    shell.navigator = "s";
    // Creates hops + 1 routes, the last without a redirect: chain(5) gives /r0 to /r5 and exactly
    // five redirects.
    for (int i = 0; i <= hops; ++i) {
      auto r = route("/r" + std::to_string(i));
      if (i < hops) {
        r.redirect = [i](const RouteState&) -> std::optional<std::string> {
          return "/r" + std::to_string(i + 1);
        };
      }
      shell.routes.push_back(std::move(r));
    }
    return std::make_shared<const RouteTable>(std::vector<ShellDefinition>{shell});
  };
  Router five(chain(5), {.initialLocation = "/r0"});
  EXPECT_EQ(five.location(), "/r5");
  // The routes are flat and added in order, so the node index equals the number in the path.
  EXPECT_EQ(five.pages().back().node, 5);

  // Reaching /r6 would take a sixth redirect, one over the limit. The error page then stands alone
  // and belongs to no shell, hence -1.
  Router six(chain(6), {.initialLocation = "/r0"});
  ASSERT_EQ(six.pages().size(), 1u);
  EXPECT_EQ(six.pages().back().shell, -1);
  EXPECT_NE(six.pages().back().error.find("Too many redirects"), std::string::npos);
}

TEST(RouterTest, ARedirectToTheSameLocationStays) {
  auto shells = sampleShells();
  shells[1].redirect = [](const RouteState& state) -> std::optional<std::string> {
    // Returning the current location counts as no redirect. If it were followed, it would repeat
    // until the redirect limit and end on the error page.
    return state.location.toString();
  };
  Router router(std::make_shared<const RouteTable>(shells), {.initialLocation = "/home"});
  EXPECT_EQ(router.location(), "/home");
  EXPECT_EQ(router.activeShell(), 1);
}

TEST(RouterTest, AnUnknownLocationShowsTheErrorPage) {
  Router router(sampleTable(), {.initialLocation = "/nowhere?x=1"});
  ASSERT_EQ(router.pages().size(), 1u);
  EXPECT_EQ(router.activeShell(), -1);
  EXPECT_EQ(router.pages()[0].error, "No route for location: /nowhere?x=1");
}

TEST(RouterTest, GoStacksTheParentsAndKeepsThePagesThatStay) {
  Router router(sampleTable(), {.initialLocation = "/settings/about"});
  ASSERT_EQ(router.pagesOf(1).size(), 2u);
  // The key is a page's identity across navigations. Going from [settings, about] to [settings,
  // changelogs, 2.0] keeps the first page and its key and rebuilds only what follows.
  const std::string settingsKey = router.pages()[0].key;
  router.go("/settings/changelogs/2.0");
  ASSERT_EQ(router.pages().size(), 3u);
  EXPECT_EQ(router.pages()[0].key, settingsKey);
  EXPECT_EQ(router.pages()[1].state.matchedLocation, "/settings/changelogs");
  EXPECT_EQ(router.pages()[2].state.matchedLocation, "/settings/changelogs/2.0");
  EXPECT_EQ(router.pages()[2].state.name, "/details");
  EXPECT_EQ(router.pages()[2].state.fullPath, "/settings/changelogs/:version");
  EXPECT_EQ(router.pages()[2].state.pathParameters, (RouteParams{{"version", "2.0"}}));
  router.go("/welcome");
  EXPECT_EQ(router.activeShell(), 0);
  // Unlike push, go replaces the whole stack, so the pages of the shell it leaves are gone.
  EXPECT_TRUE(router.pagesOf(1).empty());
}

TEST(RouterTest, PushPopAndReplaceHandResultsToWhoeverPushed) {
  Router router(sampleTable(), {.initialLocation = "/home"});
  int notifications = 0;
  router.addListener([&] { ++notifications; });

  auto first = router.push("/entity/e1", std::string("extra"));
  EXPECT_EQ(router.location(), "/entity/e1");
  EXPECT_EQ(std::any_cast<std::string>(router.pages().back().state.extra), "extra");
  ASSERT_TRUE(router.canPop());
  EXPECT_TRUE(router.pop(std::string("done")));
  // The future is already finished when pop returns; no event loop has to run in between.
  ASSERT_TRUE(first.isFinished());
  EXPECT_EQ(std::any_cast<std::string>(first.result()), "done");
  EXPECT_EQ(router.location(), "/home");

  // A replaced page passes its pusher on to the page in its place.
  auto second = router.push("/settings");
  router.replace("/settings/account");
  EXPECT_EQ(router.pages().size(), 2u);
  // The pusher of "/settings" now waits for "/settings/account", so its future stays open until
  // that page is popped.
  EXPECT_FALSE(second.isFinished());
  router.pop();
  ASSERT_TRUE(second.isFinished());
  // A pop without a value still finishes the future, with an empty std::any.
  EXPECT_FALSE(second.result().has_value());

  // A page that another navigation removes completes without a result.
  auto third = router.push("/entity/e2");
  // Go drops the pushed page along with "/home". Its future must still finish, or whoever awaits
  // it would wait forever.
  router.go("/welcome");
  ASSERT_TRUE(third.isFinished());
  EXPECT_FALSE(third.result().has_value());

  // Only "/welcome" is left, and the last page cannot be popped.
  EXPECT_FALSE(router.pop());
  // Three pushes, two successful pops, one replace and one go make 7. The listener was added after
  // construction, so the initial location is not counted, and neither is the refused pop.
  EXPECT_EQ(notifications, 7);
}

TEST(RouterTest, NamedNavigationResolvesThroughTheTable) {
  Router router(sampleTable(), {.initialLocation = "/home"});
  router.pushNamed("/entity", {{"id", "x"}}, {{"tab", "2"}});
  EXPECT_EQ(router.location(), "/entity/x?tab=2");
  router.goNamed("account");
  EXPECT_EQ(router.location(), "/settings/account");
  // The stack is "/settings" with "account" on top; "/home" and the pushed entity page were
  // dropped by the go.
  EXPECT_EQ(router.pages().size(), 2u);
}

TEST(RouterHelperTest, ThePushersTitleComesBackWhenThePushedPageCompletes) {
  Router router(sampleTable(), {.initialLocation = "/home"});
  std::vector<std::optional<std::string>> titles;
  const auto sink = [&](const std::optional<std::string>& title) { titles.push_back(title); };
  auto pushed = RouterHelper::pushTitleNamed(router, "/entity", "Home", sink, {}, {{"id", "e1"}});
  EXPECT_EQ(router.location(), "/entity/e1");
  // Gives a title that was set too early the chance to show up while the pushed page is still
  // open.
  testing::drainEvents();
  EXPECT_TRUE(titles.empty());
  router.pop(std::string("saved"));
  // The title is handed back from the event loop once the future completes, so it must run before
  // the list is checked.
  testing::drainEvents();
  EXPECT_EQ(titles, (std::vector<std::optional<std::string>>{"Home"}));
  EXPECT_EQ(std::any_cast<std::string>(pushed.result()), "saved");

  RouterHelper::pushTitle(router, "/settings", {}, "Home", sink);
  // The pushed page is removed by a go instead of a pop, and the pusher's title must come back all
  // the same.
  router.go("/welcome");
  testing::drainEvents();
  EXPECT_EQ(titles.size(), 2u);
}

}  // namespace
}  // namespace meridale
