/*
 * Gives the start-up and routing code narrow views of the app's state. StoreAdapter forwards to a
 * store it shares ownership of, while ProgramRouteFacts looks the store and the location manager
 * up in the registry at each question, so its answers follow services registered after it was
 * made.
 */
#include "startup_facts.h"

#include <box_store/box.h>
#include <firebase/firebase_auth.h>
#include <places/location_manager.h>
#include <services/app_manager.h>

namespace meridale {

StoreAdapter::StoreAdapter(std::shared_ptr<AppManager> store) : store_(std::move(store)) {}

QCoro::Task<bool> StoreAdapter::init(bool forceAwaitServer) {
  // The coroutine's own copy keeps the store alive while init() is suspended, even if the adapter
  // is destroyed meanwhile.
  auto store = store_;
  const bool initialized = co_await store->init(forceAwaitServer);
  co_return initialized;
}

bool StoreAdapter::recoverySignOutPending() const {
  return store_->recoverySignOutPending();
}

bool StoreAdapter::onboarded() const {
  return store_->onboarded();
}

bool StoreAdapter::isAuthenticated() const {
  return store_->isAuthenticated();
}

void StoreAdapter::setWasOnboardedAtLaunch(bool value) {
  store_->wasOnboardedAtLaunch = value;
}

namespace {

class ProgramRouteFacts final : public RouteFacts {
 public:
  ProgramRouteFacts(ServiceRegistry& registry, FirebaseAuth& auth, Box& general)
      : registry_(registry), auth_(auth), general_(general) {}

  bool notOnboarded() const override {
    return with([](auto& s) { return s.notOnboarded(); });
  }
  bool onboarded() const override {
    return with([](auto& s) { return s.onboarded(); });
  }
  bool isAuthenticated() const override {
    return with([](auto& s) { return s.isAuthenticated(); });
  }
  bool hasAccount() const override {
    return with([](auto& s) { return s.hasAccount(); });
  }
  bool hasUser() const override {
    return with([](auto& s) { return s.hasUser(); });
  }
  bool isAnonymous() const override {
    return with([](auto& s) { return s.isAnonymous(); });
  }
  // No current user gives nullopt, which differs from a user with both flags false.
  std::optional<CloudUserFacts> cloudUser() const override {
    const auto& user = auth_.currentUser();
    if (!user) return std::nullopt;
    return CloudUserFacts{user->isAnonymous, user->emailVerified};
  }
  bool hasServerConfigs() const override {
    auto places = registry_.find<LocationManager>();
    return places && places->serverConfigs().has_value();
  }
  bool demoPending() const override { return general_.getBool("onboarding_demo_pending", false); }

 private:
  // Without a registered store the answer is false whatever was asked: notOnboarded() and
  // onboarded() are then both false, so neither may be read as the opposite of the other.
  template <typename F>
  bool with(F read) const {
    auto store = registry_.find<AppManager>();
    return store && read(*store);
  }
  ServiceRegistry& registry_;
  FirebaseAuth& auth_;
  Box& general_;
};

}  // namespace

// The result holds plain references, so the registry, auth and box must outlive it.
std::shared_ptr<const RouteFacts> routeFactsOver(ServiceRegistry& registry, FirebaseAuth& auth,
                                                 Box& general) {
  return std::make_shared<ProgramRouteFacts>(registry, auth, general);
}

}  // namespace meridale
