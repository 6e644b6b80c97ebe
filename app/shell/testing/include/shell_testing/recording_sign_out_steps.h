#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QPromise>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <box_store/box_store.h>
#include <shell/sign_out.h>

namespace meridale::testing {

// The program's side of the sign-out for tests: records each step it is asked for in `log`,
// with an in-memory box "settings", and fails where it is told to. Tests over real clients
// override the steps those clients answer.
class RecordingSignOutSteps : public SignOutSteps {
 public:
  std::vector<std::string> log;
  std::unique_ptr<BoxStore> boxes = BoxStore::inMemory();
  std::optional<std::string> uid = "u1";
  // Whether a cloud user is signed in; the cloud sign-out ends it.
  bool signedIn = true;
  bool cloudFails = false;
  bool clearFails = false;
  // While set, the store's stop waits for `gate`.
  std::shared_ptr<QPromise<void>> gate;

  QCoro::Task<void> stopStore() override {
    log.push_back("stopStore");
    if (gate) co_await gate->future();
  }
  std::optional<std::string> forgetUid() override {
    log.push_back("forgetUid");
    return currentUid();
  }
  std::optional<std::string> currentUid() const override { return uid; }
  QCoro::Task<bool> resetNotifications(std::optional<std::string> of) override {
    log.push_back("notifications " + of.value_or("-"));
    co_return true;
  }
  QCoro::Task<bool> clearReminders() override {
    log.push_back("reminders");
    co_return true;
  }
  QCoro::Task<void> cloudSignOut() override {
    log.push_back("cloudSignOut");
    if (cloudFails) throw std::runtime_error("keychain unavailable");
    signedIn = false;
    co_return;
  }
  bool cloudUserSignedIn() const override { return signedIn; }
  QCoro::Task<void> restoreRegularWindowMode() override {
    log.push_back("regular window");
    co_return;
  }
  void clearStorage() override {
    log.push_back("clearStorage");
    if (clearFails) throw std::runtime_error("disk full");
  }
  Box* settings() override { return &boxes->openBox("settings"); }
  QCoro::Task<void> resetLocale() override {
    log.push_back("resetLocale");
    co_return;
  }
  QCoro::Task<void> clearHomeWidgets() override {
    log.push_back("homeWidgets");
    co_return;
  }
  QCoro::Task<void> resetRegistry() override {
    log.push_back("resetRegistry");
    co_return;
  }
  QCoro::Task<void> resetUsageEvents() override {
    log.push_back("usageEvents");
    co_return;
  }
  QCoro::Task<void> reinitialize() override {
    log.push_back("reinitialize");
    co_return;
  }
  void goToWelcome() override { log.push_back("/welcome"); }
};

}  // namespace meridale::testing
