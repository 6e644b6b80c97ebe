#pragma once

#include <QCoroTask>

#include <optional>
#include <string>

#include <core/model/account.h>
#include <core/model/entity.h>
#include <records/json_view.h>

#include "services/account_results.h"

namespace meridale {

// The signed-in cloud user as the first-run pages need to know it.
struct CloudUserInfo {
  std::string uid;
  std::optional<std::string> email;
  std::optional<std::string> displayName;
  bool emailVerified = false;
  bool isAnonymous = false;
};

// What the first-run pages use of the store, the authentication service and the statistics.
// The program hands them one over the central store; tests a fake.
class OnboardingStore {
 public:
  virtual ~OnboardingStore() = default;

  virtual std::optional<CloudUserInfo> cloudUser() const = 0;
  virtual std::optional<Account> account() const = 0;
  virtual std::optional<Entity> user() const = 0;
  virtual bool hasUser() const = 0;
  virtual bool hasAccount() const = 0;
  virtual bool notOnboarded() const = 0;
  virtual bool isAuthenticated() const = 0;
  virtual bool isAnonymous() const = 0;

  virtual QCoro::Task<AccountExistence> checkAccountExistence() = 0;
  // Push-token teardown, then the sign-out of the authentication service.
  virtual QCoro::Task<void> releaseAuthSession() = 0;
  virtual QCoro::Task<bool> updateAccount(Account account, bool waitForServer) = 0;
  virtual QCoro::Task<bool> updateUser(Entity user, bool waitForServer) = 0;
  virtual QCoro::Task<bool> init(bool forceAwaitServer) = 0;
  virtual QCoro::Task<SetupSessionResult> resolveSetupSession() = 0;
  virtual QCoro::Task<void> setUseSystemTimezone(bool value) = 0;
  // The application's sign-out; it ends on "/welcome".
  virtual QCoro::Task<void> signOut(bool clearPreferences) = 0;

  // Statistics go out without waiting; their failures stay with the statistics service.
  virtual void logEvent(const std::string& name, const Json& parameters = Json::object()) = 0;
  virtual void logScreenView(const std::string& screenClass, const std::string& screenName) = 0;
};

}  // namespace meridale
