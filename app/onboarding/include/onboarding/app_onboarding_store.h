/*
 * Declares an onboarding store that reaches the central store, the authentication client and the
 * sign-out steps through functions given at construction. It keeps those functions and not the
 * objects they return, so what they return may change while this object lives.
 */
#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>

#include "onboarding/onboarding_store.h"

namespace meridale {

// Forward declarations are enough, since the header names both types only behind a pointer or
// shared_ptr.
class AppManager;
class FirebaseAuth;

// The first-run pages' store in the program: the central store, the authentication client and
// the statistics service.
class AppOnboardingStore : public OnboardingStore {
 public:
  struct Parts {
    std::function<std::shared_ptr<AppManager>()> store;
    // Returns a bare pointer, so ownership of the client is not passed on.
    std::function<FirebaseAuth*()> auth;
    // Push-token teardown, then the authentication sign-out.
    std::function<QCoro::Task<void>()> releaseAuthSession;
    // The application's sign-out (ends on "/welcome").
    std::function<QCoro::Task<void>(bool clearPreferences)> signOut;
  };

  // Moves the functions in; whatever they capture has to stay valid for as long as this object may
  // call them.
  explicit AppOnboardingStore(Parts parts) : parts_(std::move(parts)) {}

  std::optional<CloudUserInfo> cloudUser() const override;
  std::optional<Account> account() const override;
  std::optional<Entity> user() const override;
  bool hasUser() const override;
  bool hasAccount() const override;
  bool notOnboarded() const override;
  bool isAuthenticated() const override;
  bool isAnonymous() const override;

  QCoro::Task<AccountExistence> checkAccountExistence() override;
  QCoro::Task<void> releaseAuthSession() override;
  QCoro::Task<bool> updateAccount(Account account, bool waitForServer) override;
  QCoro::Task<bool> updateUser(Entity user, bool waitForServer) override;
  QCoro::Task<bool> init(bool forceAwaitServer) override;
  QCoro::Task<SetupSessionResult> resolveSetupSession() override;
  QCoro::Task<void> setUseSystemTimezone(bool value) override;
  QCoro::Task<void> signOut(bool clearPreferences) override;

  void logEvent(const std::string& name, const Json& parameters = Json::object()) override;
  void logScreenView(const std::string& screenClass, const std::string& screenName) override;

 private:
  std::shared_ptr<AppManager> store() const;
  Parts parts_;
};

}  // namespace meridale
