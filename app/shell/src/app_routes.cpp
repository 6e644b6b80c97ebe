/*
 * Declares the application's routes in two shells, onboarding and main, and decides from the
 * RouteFacts where a navigation is diverted. appRouter puts the table from appRoutes into a Router
 * together with the top-level redirect. The redirects share one RouteFacts object and read it when
 * they run, so a changed sign-in state counts from the next navigation on. onboardingGuard
 * protects the main shell, and its targets lie in the onboarding shell, outside that protection.
 * The conditions of those target routes have to agree with the guard's, or two redirects would
 * send a navigation back and forth.
 */
#include "shell/app_routes.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <cctype>

#include <tazel_logger/tazel_logger.h>

#include "shell/page_args.h"

namespace meridale {

namespace {

// The extra as text: navigations from C++ pass std::string, from the views QString.
std::optional<std::string> extraText(const RouteState& state) {
  if (const auto* text = state.extraAs<std::string>()) return *text;
  if (const auto* text = state.extraAs<QString>()) return text->toStdString();
  if (const auto* variant = state.extraAs<QVariant>()) {
    if (variant->typeId() == QMetaType::QString) return variant->toString().toStdString();
  }
  return std::nullopt;
}

// Gives none for an extra that is not a flag, so a text extra is never read as true or false.
std::optional<bool> extraBool(const RouteState& state) {
  if (const auto* flag = state.extraAs<bool>()) return *flag;
  if (const auto* variant = state.extraAs<QVariant>()) {
    if (variant->typeId() == QMetaType::Bool) return variant->toBool();
  }
  return std::nullopt;
}

std::optional<EntityPageArgs> extraEntityArgs(const RouteState& state) {
  if (const auto* args = state.extraAs<EntityPageArgs>()) return *args;
  if (const auto* variant = state.extraAs<QVariant>()) {
    // canConvert alone would also accept a type with a registered conversion; comparing the meta
    // types limits this to the record itself.
    if (variant->canConvert<EntityPageArgs>() &&
        variant->metaType() == QMetaType::fromType<EntityPageArgs>()) {
      return variant->value<EntityPageArgs>();
    }
  }
  return std::nullopt;
}

// A missing parameter and an empty one both give an empty string; callers cannot tell them apart.
std::string parameter(const RouteState& state, const std::string& name) {
  const auto found = state.pathParameters.find(name);
  return found == state.pathParameters.end() ? std::string() : found->second;
}

// True for an empty text as well. The parameter is unsigned char because isspace is undefined for
// negative values, which bytes of UTF-8 text can be where char is signed.
bool blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isspace(c) != 0; });
}

// A record passed as the extra is used whole, its id included, and the path is then not read.
// Without one, "/entity/x" gives a record with id "x", no entity and both flags false, so the view
// has to find the entity by its id.
std::any entityArguments(const RouteState& state) {
  EntityPageArgs args;
  if (auto given = extraEntityArgs(state)) {
    args = *given;
  } else {
    args.id = parameter(state, "id");
  }
  // The key is the name of the property the view has to declare: AppRouter::createView writes each
  // entry to the property of that name.
  return QVariantMap{{"args", QVariant::fromValue(args)}};
}

// Without a version the view is creating a changelog. With `withVersion` set the version is always
// present, as an empty string if the path has none, so hasVersion() is then true.
std::any changelogArguments(const RouteState& state, bool withVersion) {
  ChangelogPageArgs args;
  if (withVersion) args.version = parameter(state, "version");
  return QVariantMap{{"args", QVariant::fromValue(args)}};
}

// The changelog list, by its name's path.
const char* const kChangelogList = "/settings/changelogs";

// Ignores the state: a route given this redirect sends each navigation on to the changelog list.
Redirect toChangelogs() {
  return [](const RouteState&) -> std::optional<std::string> { return kChangelogList; };
}

RouteDefinition zoomRoute(std::string path, std::string view) {
  RouteDefinition route;
  // The path doubles as the name, leading slash included, so the route is addressed as "/welcome"
  // in goNamed too. It must be copied before the next line moves it away.
  route.name = path;
  route.path = std::move(path);
  route.view = std::move(view);
  route.kind = PageKind::zoom;
  return route;
}

RouteDefinition materialRoute(std::string path, std::optional<std::string> name, std::string view) {
  RouteDefinition route;
  route.path = std::move(path);
  route.name = std::move(name);
  route.view = std::move(view);
  return route;
}

}  // namespace

// Neither "/" nor "/link" has a route in the table, so both are sent to "/home" here. The main
// shell's guard still applies there and may send the user further.
std::optional<std::string> appTopLevelRedirect(const RouteState& state) {
  if (state.matchedLocation == "/link") {
    TazelLogger::info("App check deep link detected. Redirecting to home.",
                      {.data = Json{{"matchedLocation", state.matchedLocation}}});
    return "/home";
  }
  if (state.matchedLocation == "/") return "/home";
  return std::nullopt;
}

// The order of the tests decides. Someone not onboarded who is signed in with an account, not
// anonymous and unverified goes to "/verify-email"; once verified, the same person gets "/setup".
// None means the requested page may be shown.
std::optional<std::string> onboardingGuard(const OnboardingGuardInputs& in) {
  if (in.notOnboarded) {
    if (!in.isAuthenticated) return "/sign-in";
    if (!in.hasAccount) return in.isAnonymous ? "/setup" : "/sign-in";
    if (!in.isAnonymous && in.unverified) return "/verify-email";
    return "/setup";
  }
  // Comes before the account test, so an onboarded user with an unverified address is asked to
  // verify even when the account is missing.
  if (!in.isAnonymous && in.unverified) return "/verify-email";
  if (!in.isAuthenticated || !in.hasAccount) return "/welcome";
  if (in.demoPending) return "/demo";
  return std::nullopt;
}

std::optional<std::string> onboardingGuard(const RouteFacts& facts) {
  // Taken once, so the null test and the emailVerified test below look at the same user.
  const auto cloudUser = facts.cloudUser();
  return onboardingGuard(OnboardingGuardInputs{
      .notOnboarded = facts.notOnboarded(),
      .isAuthenticated = facts.isAuthenticated(),
      .hasAccount = facts.hasAccount(),
      .isAnonymous = facts.isAnonymous(),
      // No cloud user counts as verified.
      .unverified = cloudUser && !cloudUser->emailVerified,
      .demoPending = facts.demoPending(),
  });
}

std::shared_ptr<Router> appRouter(std::shared_ptr<const RouteFacts> facts,
                                  std::string firstLocation) {
  return std::make_shared<Router>(std::make_shared<const RouteTable>(appRoutes(std::move(facts))),
                                  Router::Options{.initialLocation = std::move(firstLocation),
                                                  .redirect = appTopLevelRedirect});
}

std::vector<ShellDefinition> appRoutes(std::shared_ptr<const RouteFacts> facts) {
  // The shared pointer is captured by value, so the facts live as long as the table that holds
  // these redirects.
  const auto guard = [facts](const RouteState&) { return onboardingGuard(*facts); };

  ShellDefinition onboarding;
  onboarding.navigator = kOnboardingNavigator;
  onboarding.view = "SkyShellBackground";
  {
    auto internet = zoomRoute("/internet-required", "InternetRequiredPage");
    // The page stays only while the user is not authenticated and there are no server configs.
    // Authentication is tested first, so with both present the user goes home and not to the
    // welcome page.
    internet.redirect = [facts](const RouteState&) -> std::optional<std::string> {
      if (facts->isAuthenticated()) return "/home";
      if (facts->hasServerConfigs()) return "/welcome";
      return std::nullopt;
    };
    auto setup = zoomRoute("/setup", "SetupPage");
    setup.redirect = [facts](const RouteState&) -> std::optional<std::string> {
      if (facts->onboarded()) return "/home";
      return std::nullopt;
    };
    auto demo = zoomRoute("/demo", "DemoPage");
    // The demo needs a user, so without one the navigation goes back to the setup.
    demo.redirect = [facts](const RouteState&) -> std::optional<std::string> {
      if (!facts->hasUser()) return "/setup";
      return std::nullopt;
    };
    auto accessibility = zoomRoute("/accessibility", "SystemTrayPage");
    accessibility.arguments = [](const RouteState& state) -> std::any {
      const auto found = state.location.query.find("onboarding");
      // Only the exact text "true" counts: "/accessibility?onboarding=true" sets the flag, while
      // "?onboarding=1" or no query leaves it false.
      return QVariantMap{
          {"onboarding", found != state.location.query.end() && found->second == "true"}};
    };
    // The one route of this shell that uses the common guard. The guard never answers
    // "/accessibility", so this cannot loop.
    accessibility.redirect = guard;
    auto signIn = zoomRoute("/sign-in", "SignInPage");
    signIn.arguments = [](const RouteState& state) -> std::any {
      // One extra serves two meanings by its type: the text "linking" sets linking and leaves
      // signUp false, the flag true sets signUp and leaves linking false.
      return QVariantMap{{"linking", extraText(state) == "linking"},
                         {"signUp", extraBool(state).value_or(false)}};
    };
    signIn.redirect = [facts](const RouteState& state) -> std::optional<std::string> {
      const auto cloudUser = facts->cloudUser();
      // These are the users who still have something to do here: the signed-out, those without an
      // account and the anonymous. The guard sends the first two kinds to "/sign-in", so sending
      // them away would start a redirect loop.
      if (!cloudUser || !facts->isAuthenticated() || !facts->hasAccount() ||
          cloudUser->isAnonymous) {
        return std::nullopt;
      }
      // Lets a fully signed-in user stay on the page to link; without it they would be sent to
      // "/home" or "/setup" at once.
      if (extraText(state) == "linking") return std::nullopt;
      return facts->hasUser() ? "/home" : "/setup";
    };
    auto verify = zoomRoute("/verify-email", "VerifyEmailPage");
    verify.redirect = [facts](const RouteState&) -> std::optional<std::string> {
      const auto cloudUser = facts->cloudUser();
      // The same condition under which the guard picks "/verify-email". If the two differed,
      // "/home" and this page could redirect to each other until the router's limit.
      if (!facts->isAnonymous() && cloudUser && !cloudUser->emailVerified) return std::nullopt;
      return "/home";
    };
    // The welcome, skip-registration and migrate routes have no redirect, and neither has this
    // shell, so they open whatever the facts say; "/welcome" can therefore be the guard's last
    // resort.
    onboarding.routes = {std::move(internet),
                         zoomRoute("/welcome", "WelcomePage"),
                         std::move(setup),
                         std::move(demo),
                         std::move(accessibility),
                         std::move(signIn),
                         zoomRoute("/skip-registration", "SkipRegistrationPage"),
                         std::move(verify),
                         zoomRoute("/migrate", "MigrationPage")};
  }

  // No view is set for this shell, so its pages are shown without a surrounding one.
  ShellDefinition main;
  main.navigator = kMainNavigator;
  main.redirect = [guard](const RouteState& state) -> std::optional<std::string> {
    const auto& segments = state.location.segments;
    // Someone who has forgotten the password is usually signed out, and the guard would send them
    // to another page before they could reset it.
    if (!segments.empty() && segments.front() == "forgot-password") return std::nullopt;
    return guard(state);
  };
  {
    auto create = materialRoute("/create", "/create", "AddEntityPageWrapper");
    create.arguments = [](const RouteState& state) -> std::any {
      const auto text = extraText(state);
      // An absent search text stays an invalid QVariant, distinct from an empty string that was
      // passed on purpose.
      return QVariantMap{
          {"initialSearchText", text ? QVariant(QString::fromStdString(*text)) : QVariant()}};
    };
    auto edit = materialRoute("/edit", std::nullopt, "EditEntityPage");
    edit.arguments = entityArguments;
    auto entity = materialRoute("/entity/:id", "/entity", "EntityDetailsPage");
    entity.arguments = entityArguments;
    entity.redirect = [](const RouteState& state) -> std::optional<std::string> {
      // Segments are percent-decoded, so "/entity/%20" has the id " " and goes home. A parent's
      // redirect also runs for its children, which covers "/entity/%20/edit".
      if (blank(parameter(state, "id"))) return "/home";
      return std::nullopt;
    };
    // As a child, the edit page joins to "/entity/:id/edit", and going there directly puts the
    // details page beneath it to pop back to.
    entity.children = {std::move(edit)};

    auto changelogEdit = materialRoute("/edit", std::nullopt, "ChangelogEditPage");
    changelogEdit.arguments = [](const RouteState& s) { return changelogArguments(s, true); };
    changelogEdit.redirect = toChangelogs();
    // Joins to "/settings/changelogs/:version", so "/settings/changelogs/1.2.0" gives the version
    // "1.2.0".
    auto changelogDetails = materialRoute(":version", "/details", "ChangelogDetailView");
    changelogDetails.arguments = [](const RouteState& s) { return changelogArguments(s, true); };
    changelogDetails.redirect = [](const RouteState& state) -> std::optional<std::string> {
      if (parameter(state, "version").empty()) return kChangelogList;
      return std::nullopt;
    };
    changelogDetails.children = {std::move(changelogEdit)};
    auto changelogs = materialRoute("/changelogs", "/changelogs", "ChangelogsPage");
    changelogs.children = {std::move(changelogDetails)};
    // A sibling of the changelog list, not its child: below "/changelogs" the ":version" pattern
    // would come first and take "create-changelog" for a version.
    auto createChangelog =
        materialRoute("/create-changelog", "/create-changelog", "ChangelogEditPage");
    createChangelog.arguments = [](const RouteState& s) { return changelogArguments(s, false); };
    createChangelog.redirect = toChangelogs();
    auto about = materialRoute("about", "about", "AboutPage");
    about.children = {materialRoute("/licenses", "/licenses", "TazelLicensePage")};

    auto settings = materialRoute("/settings", "/settings", "SettingsPage");
    // Names here have no leading slash and are matched exactly: the name "account" leads to
    // "/settings/account", while "/account" is no known name.
    settings.children = {materialRoute("account", "account", "AccountPage"),
                         materialRoute("developer", "developer", "DeveloperSettingsPage"),
                         materialRoute("appearance", "appearance", "AppearanceSettingsPage"),
                         materialRoute("language", "language", "LanguageSettingsPage"),
                         materialRoute("timezone", "timezone", "TimezoneSettingsPage"),
                         materialRoute("app", "app", "AppSettingsPage"),
                         materialRoute("reminders", "reminders", "RemindersSettingsPage"),
                         std::move(changelogs),
                         std::move(createChangelog),
                         std::move(about)};

    auto forgot = zoomRoute("/forgot-password", "TazelForgotPasswordPage");
    forgot.arguments = [](const RouteState&) -> std::any {
      return QVariantMap{{"breakpoint", 600}, {"maxWidth", 1200}};
    };
    main.routes = {materialRoute("/home", "/home", "HomePageWrapper"),
                   std::move(create),
                   std::move(entity),
                   std::move(settings),
                   std::move(forgot),
                   materialRoute("/buttons-storyboard", "/buttons-storyboard", "ButtonsStoryboard"),
                   materialRoute("/branding-storyboard", "/branding-storyboard", "WelcomePage")};
  }
  std::vector<ShellDefinition> shells;
  // The order fixes the shell indices, 0 for onboarding and 1 for main, and onboarding routes are
  // tried first when a location is matched.
  shells.push_back(std::move(onboarding));
  shells.push_back(std::move(main));
  return shells;
}

}  // namespace meridale
