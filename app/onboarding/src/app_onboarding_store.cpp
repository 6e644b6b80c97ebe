/*
 * Connects the onboarding flows to the running AppManager, the Firebase session and the statistics
 * service. The manager is fetched through a callable in parts_ for every call, so it may be absent
 * at one moment and present at the next. Without it, queries answer as for someone who has no
 * account, saves and init return false, and calls whose result has no such neutral value throw.
 * Statistics are posted as detached tasks, so callers never wait for them.
 */
#include "onboarding/app_onboarding_store.h"

#include <stdexcept>

#include <firebase/firebase_auth.h>
#include <services/app_manager.h>
#include <services/detached_task.h>
#include <services_system/stat_service.h>

namespace meridale {

namespace {

// Takes both arguments by value: the task is detached, and its frame has to own them once the
// caller's strings are gone.
QCoro::Task<void> post(std::string name, Json parameters) {
  if (name == "signed_in") {
    co_await StatService::logSignedIn();
  } else if (name == "account_registered") {
    co_await StatService::logAccountRegistered();
  } else if (name == "account_linked") {
    co_await StatService::logAccountLinked();
  } else if (name == "onboarding_completed") {
    co_await StatService::logOnboardingCompleted();
  } else if (name == "onboarding_started") {
    co_await StatService::logOnboardingStarted();
  } else if (name == "system_tray_enabled" || name == "system_tray_disabled") {
    // One call serves both names: "system_tray_disabled" passes false as the second argument. A
    // missing page flag counts as false.
    co_await StatService::logSystemTrayToggle(parameters.value("from_system_tray_page", false),
                                              name == "system_tray_enabled");
  } else {
    // Names without a method of their own go out as they are, with empty parameters sent as
    // nullopt.
    co_await StatService::postStat(
        name, parameters.empty() ? std::nullopt : std::optional<Json>(parameters));
  }
}

std::runtime_error noStore() {
  return std::runtime_error("The store is not running.");
}

}  // namespace

// Callers keep the returned pointer in a local, which lives in the coroutine frame and so holds
// the manager alive across co_await.
std::shared_ptr<AppManager> AppOnboardingStore::store() const {
  return parts_.store ? parts_.store() : nullptr;
}

// Gives nullopt when there is no auth callable, no auth object or no signed-in user.
std::optional<CloudUserInfo> AppOnboardingStore::cloudUser() const {
  FirebaseAuth* auth = parts_.auth ? parts_.auth() : nullptr;
  if (!auth || !auth->currentUser()) return std::nullopt;
  const AuthUser& user = *auth->currentUser();
  return CloudUserInfo{.uid = user.uid,
                       .email = user.email,
                       .displayName = user.displayName,
                       .emailVerified = user.emailVerified,
                       .isAnonymous = user.isAnonymous};
}

std::optional<Account> AppOnboardingStore::account() const {
  auto current = store();
  return current ? current->account() : std::nullopt;
}

std::optional<Entity> AppOnboardingStore::user() const {
  auto current = store();
  return current ? current->user() : std::nullopt;
}

bool AppOnboardingStore::hasUser() const {
  auto current = store();
  return current && current->hasUser();
}

bool AppOnboardingStore::hasAccount() const {
  auto current = store();
  return current && current->hasAccount();
}

bool AppOnboardingStore::notOnboarded() const {
  auto current = store();
  // The one query that answers true without a manager: someone unknown counts as not yet
  // onboarded, so signInNextRoute does not take them past "/setup".
  return !current || current->notOnboarded();
}

bool AppOnboardingStore::isAuthenticated() const {
  auto current = store();
  return current && current->isAuthenticated();
}

bool AppOnboardingStore::isAnonymous() const {
  auto current = store();
  return current && current->isAnonymous();
}

QCoro::Task<AccountExistence> AppOnboardingStore::checkAccountExistence() {
  auto current = store();
  // Thrown inside a coroutine, this reaches the caller at its co_await; completeSignIn turns it
  // into an error key.
  if (!current) throw noStore();
  co_return co_await current->checkAccountExistence();
}

QCoro::Task<void> AppOnboardingStore::releaseAuthSession() {
  if (parts_.releaseAuthSession) co_await parts_.releaseAuthSession();
}

QCoro::Task<bool> AppOnboardingStore::updateAccount(Account account, bool waitForServer) {
  auto current = store();
  // The flows read false as a failed save and stop there.
  if (!current) co_return false;
  co_return co_await current->updateAccount(std::move(account), waitForServer);
}

QCoro::Task<bool> AppOnboardingStore::updateUser(Entity user, bool waitForServer) {
  auto current = store();
  if (!current) co_return false;
  co_return co_await current->updateUser(std::move(user), waitForServer);
}

QCoro::Task<bool> AppOnboardingStore::init(bool forceAwaitServer) {
  auto current = store();
  if (!current) co_return false;
  co_return co_await current->init(forceAwaitServer);
}

QCoro::Task<SetupSessionResult> AppOnboardingStore::resolveSetupSession() {
  auto current = store();
  if (!current) throw noStore();
  co_return co_await current->resolveSetupSession();
}

QCoro::Task<void> AppOnboardingStore::setUseSystemTimezone(bool value) {
  auto current = store();
  // saveSetup wraps this call in its own try, so a missing manager here does not undo a finished
  // set-up.
  if (!current) throw noStore();
  co_await current->setUseSystemTimezone(value);
}

QCoro::Task<void> AppOnboardingStore::signOut(bool clearPreferences) {
  if (parts_.signOut) co_await parts_.signOut(clearPreferences);
}

void AppOnboardingStore::logEvent(const std::string& name, const Json& parameters) {
  detachTask(std::weak_ptr<int>(), name, post(name, parameters));
}

void AppOnboardingStore::logScreenView(const std::string& screenClass,
                                       const std::string& screenName) {
  // The lambda captures nothing and takes the strings as parameters. Parameters are moved into the
  // coroutine frame, while captures would die with the temporary lambda at the end of this
  // statement.
  detachTask(std::weak_ptr<int>(), "screen view",
             [](std::string c, std::string n) -> QCoro::Task<void> {
               co_await StatService::logScreenView(std::move(c), std::move(n));
             }(screenClass, screenName));
}

}  // namespace meridale
