#pragma once

#include <QCoroTask>
#include <QFuture>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace meridale {

class Box;

// What the sign-out does to the program, one call a step; the sequence lives in SignOut.
class SignOutSteps {
 public:
  virtual ~SignOutSteps() = default;
  // The store stops syncing, cancels its cloud subscriptions and renews its first-data
  // completers.
  virtual QCoro::Task<void> stopStore() = 0;
  // Forgets the store's uid (and the saved "last_uid"); gives the uid it had, or the cloud
  // user's when the store had none.
  virtual std::optional<std::string> forgetUid() = 0;
  // The store's uid, or the cloud user's when the store has none; forgets nothing.
  virtual std::optional<std::string> currentUid() const = 0;
  // False when the service is not registered.
  virtual QCoro::Task<bool> resetNotifications(std::optional<std::string> uid) = 0;
  virtual QCoro::Task<bool> clearReminders() = 0;
  // Throws when the authentication service fails.
  virtual QCoro::Task<void> cloudSignOut() = 0;
  // Whether a cloud user is still signed in.
  virtual bool cloudUserSignedIn() const = 0;
  virtual QCoro::Task<void> restoreRegularWindowMode() = 0;
  // Throws when the storage cannot be cleared; then nothing of it is removed.
  virtual void clearStorage() = 0;
  // The box "settings", none when it is not open.
  virtual Box* settings() = 0;
  // Back to the system's language.
  virtual QCoro::Task<void> resetLocale() = 0;
  virtual QCoro::Task<void> clearHomeWidgets() = 0;
  // Disposes and unregisters every long-lived service, the store included.
  virtual QCoro::Task<void> resetRegistry() = 0;
  virtual QCoro::Task<void> resetUsageEvents() = 0;
  virtual QCoro::Task<void> reinitialize() = 0;
  virtual void goToWelcome() = 0;
};

// The authentication service refused: passed on to the caller of the sign-out. A deletion step
// that refuses with a service code gives the code as the text ("requires-recent-login").
class AuthRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Deletes every key of the box "settings" except the window's position and size.
void clearPreferencesKeepingWindowGeometry(Box& settings);

// Signs the user out and starts the application again, as fresh, without ending the process.
// One sign-out at a time: a request while one runs joins it.
class SignOut {
 public:
  struct Request {
    // The view that asked; none for the recovery sign-out, which navigates nowhere. The
    // function tells whether the view is still there.
    std::function<bool()> viewMounted;
    bool clearPreferences = false;
    // Runs instead of the cloud sign-out (deleting the account). A deletion runs before anything
    // is torn down: the store stops, `deleteAccountData` erases the user's cloud data, the push
    // tokens are released while the user can still authenticate, `onDeleteAccount` deletes the
    // sign-in user, and only then the rest of the sign-out runs. When one of them throws,
    // nothing local was torn down and the application starts again as the user still is.
    std::function<QCoro::Task<void>()> onDeleteAccount;
    std::function<QCoro::Task<void>()> deleteAccountData;
  };
  enum class Outcome {
    signedOut,
    // The cloud sign-out or the storage clear failed: the application was started again as it
    // stands (a cloud user still signed in keeps their session and cache), nothing navigated
    // to the welcome page, and the caller may try again.
    failed,
  };

  explicit SignOut(SignOutSteps& steps) : steps_(steps) {}

  // Throws AuthRefusal when onDeleteAccount does; the steps after it have not run.
  QCoro::Task<Outcome> signOut(Request request);
  bool running() const { return running_.has_value(); }

  // The local part of an account deletion the cloud finished at start-up (one an earlier run
  // began): nothing of the user stays on this device, the window's position and size aside. The
  // uid is forgotten, the storage cleared (throws when it cannot be; the preferences then stay),
  // then the box "settings". Nothing is torn down or started again: the start goes on.
  void forgetDeletedUser();

 private:
  QCoro::Task<Outcome> run(Request request);

  SignOutSteps& steps_;
  std::optional<QFuture<Outcome>> running_;
};

}  // namespace meridale
