/*
 * Takes the user out of the application, by cloud sign-out or by deleting the account, and then
 * starts it again. signOut admits one run at a time and lets callers that arrive meanwhile wait
 * for that run's outcome, while run does the teardown in an order where steps that need the user
 * come before the user goes. A refused deletion leaves as an AuthRefusal; other failures end as
 * Outcome::failed.
 */
#include "shell/sign_out.h"

#include <QCoroFuture>
#include <QPromise>

#include <box_store/box.h>
#include <tazel_logger/tazel_logger.h>

namespace meridale {

namespace {

bool isWindowGeometry(const std::string& key) {
  return key == "window_x" || key == "window_y" || key == "window_width" || key == "window_height";
}

}  // namespace

void clearPreferencesKeepingWindowGeometry(Box& settings) {
  // Key by key: the geometry never leaves the box, so nothing that follows it sees it go.
  for (const auto& key : settings.keys()) {
    if (!isWindowGeometry(key)) settings.remove(key);
  }
}

QCoro::Task<SignOut::Outcome> SignOut::signOut(Request request) {
  if (running_) {
    if (request.onDeleteAccount) {
      TazelLogger::error(
          "signOut re-entered with onDeleteAccount during in-flight call; callback will not run.");
    } else {
      TazelLogger::warning("signOut already in progress; awaiting existing call.");
    }
    // Copied because the first call resets running_ while this one is suspended. A joined caller
    // gets only the outcome: if the first call ends in a refusal, this one returns failed and does
    // not throw.
    QFuture<Outcome> joined = *running_;
    const Outcome outcome = co_await joined;
    co_return outcome;
  }
  QPromise<Outcome> promise;
  promise.start();
  running_ = promise.future();
  Outcome outcome = Outcome::failed;
  std::exception_ptr refusal;
  try {
    outcome = co_await run(std::move(request));
  } catch (const AuthRefusal&) {
    // Held back until the promise has finished; throwing from here would leave running_ set and
    // joined callers waiting.
    refusal = std::current_exception();
  } catch (...) {
    TazelLogger::error("Error during sign out", {.error = LogError::of(std::current_exception())});
  }
  // Cleared before the promise finishes, so a waiter that calls signOut again on resuming begins a
  // new run.
  running_.reset();
  promise.addResult(outcome);
  promise.finish();
  if (refusal) std::rethrow_exception(refusal);
  co_return outcome;
}

// Does the local part alone and synchronously, leaving the cloud, the registry and the restart
// untouched.
void SignOut::forgetDeletedUser() {
  steps_.forgetUid();
  steps_.clearStorage();
  if (Box* settings = steps_.settings()) clearPreferencesKeepingWindowGeometry(*settings);
}

QCoro::Task<SignOut::Outcome> SignOut::run(Request request) {
  // Asked now, before anything is torn down.
  const bool resetLocale = request.clearPreferences && request.viewMounted && request.viewMounted();
  TazelLogger::info("Signing out...");
  co_await steps_.stopStore();

  bool failed = false;
  if (!request.onDeleteAccount) {
    const auto uid = steps_.forgetUid();
    co_await steps_.resetNotifications(uid);
    co_await steps_.clearReminders();
    TazelLogger::debug("Signing out from Firebase");
    try {
      co_await steps_.cloudSignOut();
    } catch (...) {
      TazelLogger::error("Error signing out from Firebase",
                         {.error = LogError::of(std::current_exception())});
    }
    // A user still signed in keeps their cache and the application as it was.
    failed = steps_.cloudUserSignedIn();
  } else {
    // Carried out of the handler because a coroutine may not co_await inside a catch block, and
    // the restart below has to.
    std::exception_ptr refused;
    try {
      if (request.deleteAccountData) co_await request.deleteAccountData();
      // Releasing the push tokens needs the user's token: before the user goes.
      co_await steps_.resetNotifications(steps_.currentUid());
      co_await request.onDeleteAccount();
    } catch (...) {
      refused = std::current_exception();
    }
    if (refused) {
      // The account stays: start again as the user still is, then tell the caller.
      TazelLogger::error("Account deletion failed; the application starts again as it was.",
                         {.error = LogError::of(refused)});
      co_await steps_.resetRegistry();
      co_await steps_.reinitialize();
      try {
        std::rethrow_exception(refused);
      } catch (const AuthRefusal&) {
        throw;
      } catch (const std::exception& error) {
        // Rewrapped because signOut rethrows only AuthRefusal; the original text is kept.
        throw AuthRefusal(error.what());
      }
    }
    steps_.forgetUid();
    co_await steps_.clearReminders();
  }

  co_await steps_.restoreRegularWindowMode();
  if (!failed) {
    TazelLogger::debug("Clearing cache");
    try {
      steps_.clearStorage();
    } catch (...) {
      TazelLogger::error("Error clearing the cache during sign out",
                         {.error = LogError::of(std::current_exception())});
      // Preferences are then kept as well, but the restart below still runs before the failure is
      // returned.
      failed = true;
    }
  }
  if (!failed && request.clearPreferences) {
    if (Box* settings = steps_.settings()) {
      TazelLogger::debug("Clearing preferences");
      clearPreferencesKeepingWindowGeometry(*settings);
      if (resetLocale) co_await steps_.resetLocale();
    }
  }
  TazelLogger::debug("Clearing home widgets");
  co_await steps_.clearHomeWidgets();
  TazelLogger::debug("Resetting the service registry");
  co_await steps_.resetRegistry();
  co_await steps_.resetUsageEvents();
  TazelLogger::debug("Re-initializing the app.");
  co_await steps_.reinitialize();
  if (failed) {
    TazelLogger::error("Sign out did not complete; the application started again as it stands.");
    co_return Outcome::failed;
  }
  TazelLogger::info("User signed out successfully. Redirecting to Welcome screen");
  // Asked again because the view may have gone during the awaits since resetLocale was decided.
  if (request.viewMounted && request.viewMounted()) steps_.goToWelcome();
  co_return Outcome::signedOut;
}

}  // namespace meridale
