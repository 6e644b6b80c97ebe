#pragma once

#include <memory>

#include <shell/app_routes.h>
#include <shell/app_startup.h>
#include <state/service_registry.h>

namespace meridale {

class AppManager;
class Box;
class FirebaseAuth;

// The store as the start-up sees it.
class StoreAdapter final : public StartupStore {
 public:
  explicit StoreAdapter(std::shared_ptr<AppManager> store);
  QCoro::Task<bool> init(bool forceAwaitServer) override;
  bool recoverySignOutPending() const override;
  bool onboarded() const override;
  bool isAuthenticated() const override;
  void setWasOnboardedAtLaunch(bool value) override;
  const std::shared_ptr<AppManager>& store() const { return store_; }

 private:
  std::shared_ptr<AppManager> store_;
};

// What the redirects read at the moment of navigation: the registered store and place search,
// the signed-in cloud user and the box "general".
std::shared_ptr<const RouteFacts> routeFactsOver(ServiceRegistry& registry, FirebaseAuth& auth,
                                                 Box& general);

}  // namespace meridale
