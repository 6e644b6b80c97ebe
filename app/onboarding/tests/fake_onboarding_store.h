/*
 * Stands in for the real store in the onboarding tests: a test sets the answers, runs a flow or
 * page on it, then reads back the recorded calls, written values and events. Boolean arguments
 * become part of the recorded call text, so a test can tell whether the server was waited for. A
 * written account shows in account() only after init(), whereas a written entity shows in user()
 * at once.
 */
#pragma once

#include <QCoroTask>

#include <optional>
#include <string>
#include <vector>

#include "onboarding/onboarding_store.h"
#include "services/timer_source.h"

namespace meridale::testing {

// A store that answers as told and records what the pages asked of it.
class FakeOnboardingStore : public OnboardingStore {
 public:
  std::optional<CloudUserInfo> cloud;
  std::optional<Account> storedAccount;
  std::optional<Entity> storedUser;
  // Independent of cloud: signOut() and releaseAuthSession() clear cloud but leave this flag as
  // the test set it.
  bool authenticated = true;
  AccountExistence existence = AccountNotFound{};
  SetupSessionResult session = SetupSessionReady{"uid-1", false};
  bool accountWrites = true;
  bool userWrites = true;
  bool initResult = true;
  // The re-initialisation loads the account written before.
  bool initLoadsAccount = true;
  bool throwOnTimezone = false;
  // When set, the account check waits a second on these timers.
  std::shared_ptr<ManualTimerSource> slow;

  std::vector<std::string> calls;
  std::vector<Account> writtenAccounts;
  std::vector<Entity> writtenUsers;
  std::vector<std::string> events;

  std::optional<CloudUserInfo> cloudUser() const override { return cloud; }
  std::optional<Account> account() const override { return storedAccount; }
  std::optional<Entity> user() const override { return storedUser; }
  bool hasUser() const override { return storedUser.has_value(); }
  bool hasAccount() const override { return storedAccount.has_value(); }
  bool notOnboarded() const override { return !storedUser || !storedAccount; }
  bool isAuthenticated() const override { return authenticated; }
  bool isAnonymous() const override { return cloud && cloud->isAnonymous; }

  QCoro::Task<AccountExistence> checkAccountExistence() override {
    calls.push_back("checkAccountExistence");
    if (slow) co_await slow->delay(std::chrono::seconds(1));
    co_return existence;
  }
  QCoro::Task<void> releaseAuthSession() override {
    calls.push_back("releaseAuthSession");
    cloud.reset();
    co_return;
  }
  // The account is recorded even when the write is refused, so writtenAccounts counts attempts. An
  // accepted one is only parked in pendingAccount, and not even that when initLoadsAccount is
  // false.
  QCoro::Task<bool> updateAccount(Account account, bool waitForServer) override {
    calls.push_back(waitForServer ? "updateAccount(wait)" : "updateAccount");
    writtenAccounts.push_back(account);
    if (accountWrites && initLoadsAccount) pendingAccount = account;
    co_return accountWrites;
  }
  QCoro::Task<bool> updateUser(Entity user, bool waitForServer) override {
    calls.push_back(waitForServer ? "updateUser(wait)" : "updateUser");
    writtenUsers.push_back(user);
    if (userWrites) storedUser = user;
    co_return userWrites;
  }
  // Publishes the parked account. With initLoadsAccount false it still returns true while
  // account() stays as it was, which gives the case of a successful init without an account.
  QCoro::Task<bool> init(bool forceAwaitServer) override {
    calls.push_back(forceAwaitServer ? "init(force)" : "init");
    if (initResult && pendingAccount) storedAccount = pendingAccount;
    co_return initResult;
  }
  QCoro::Task<SetupSessionResult> resolveSetupSession() override {
    calls.push_back("resolveSetupSession");
    co_return session;
  }
  QCoro::Task<void> setUseSystemTimezone(bool value) override {
    calls.push_back(value ? "autoDetect(true)" : "autoDetect(false)");
    // Thrown after the call is recorded, so a test can still see that the step was reached.
    if (throwOnTimezone) throw std::runtime_error("settings box closed");
    co_return;
  }
  QCoro::Task<void> signOut(bool clearPreferences) override {
    calls.push_back(clearPreferences ? "signOut(clear)" : "signOut");
    cloud.reset();
    co_return;
  }
  void logEvent(const std::string& name, const Json&) override { events.push_back(name); }
  void logScreenView(const std::string& screenClass, const std::string&) override {
    events.push_back("screen_view:" + screenClass);
  }

 private:
  std::optional<Account> pendingAccount;
};

}  // namespace meridale::testing
