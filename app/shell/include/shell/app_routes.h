#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/route.h"
#include "shell/router.h"

namespace meridale {

// The signed-in cloud user as the redirects see it.
struct CloudUserFacts {
  bool isAnonymous = false;
  bool emailVerified = false;
};

// What the redirects read at the moment of navigation: the store, the cloud authentication,
// the place-search configuration and the box "general". Nothing re-runs a redirect when these
// change: a change takes effect at the next navigation.
class RouteFacts {
 public:
  virtual ~RouteFacts() = default;
  virtual bool notOnboarded() const = 0;
  virtual bool onboarded() const = 0;
  virtual bool isAuthenticated() const = 0;
  virtual bool hasAccount() const = 0;
  virtual bool hasUser() const = 0;
  virtual bool isAnonymous() const = 0;
  virtual std::optional<CloudUserFacts> cloudUser() const = 0;
  virtual bool hasServerConfigs() const = 0;
  virtual bool demoPending() const = 0;
};

// The inputs of the onboarding guard, one row of its table.
struct OnboardingGuardInputs {
  bool notOnboarded = false;
  bool isAuthenticated = false;
  bool hasAccount = false;
  bool isAnonymous = false;
  bool unverified = false;
  bool demoPending = false;
};

// Where a user who is not fully set up belongs; none to stay.
std::optional<std::string> onboardingGuard(const OnboardingGuardInputs& inputs);
std::optional<std::string> onboardingGuard(const RouteFacts& facts);

// The onboarding shell, then the main shell.
std::vector<ShellDefinition> appRoutes(std::shared_ptr<const RouteFacts> facts);

// The application's router over appRoutes(facts), at `firstLocation`, under the top-level
// redirect below.
std::shared_ptr<Router> appRouter(std::shared_ptr<const RouteFacts> facts,
                                  std::string firstLocation);

// The router's top-level redirect: "/link" (logged as a deep link) and "/" go to "/home".
std::optional<std::string> appTopLevelRedirect(const RouteState& state);

// Navigator keys of the two shells.
inline constexpr const char* kOnboardingNavigator = "onboarding";
inline constexpr const char* kMainNavigator = "main";

}  // namespace meridale
