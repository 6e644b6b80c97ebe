/*
 * Turns the steps of account set-up into values a caller can branch on: whether an account
 * document exists, which session to continue with, and which form of a user entity to pass on. The
 * two public coroutines treat errors differently: the account read packs a failure into its
 * result, while the session step reports a time-out or an empty user as a result but rethrows what
 * the sign-in threw.
 */
#include "services/account_results.h"

#include <chrono>
#include <memory>

#include <tazel_logger/log_error.h>

#include "services/completer.h"

namespace meridale {

std::string toString(EntitySaveResult result) {
  switch (result) {
    case EntitySaveResult::saved:
      return "EntitySaveResult.saved";
    case EntitySaveResult::entityFailed:
      return "EntitySaveResult.entityFailed";
    case EntitySaveResult::tagsFailed:
      return "EntitySaveResult.tagsFailed";
  }
  return "EntitySaveResult.saved";
}

std::string toString(SetupSessionFailure failure) {
  switch (failure) {
    case SetupSessionFailure::invalidSession:
      return "SetupSessionFailure.invalidSession";
    case SetupSessionFailure::signInUnreachable:
      return "SetupSessionFailure.signInUnreachable";
    case SetupSessionFailure::anonymousSignInEmpty:
      return "SetupSessionFailure.anonymousSignInEmpty";
  }
  return "SetupSessionFailure.invalidSession";
}

// `db` is held by reference across the wait, so it must outlive the task. A failed read stays
// distinct from a missing document.
QCoro::Task<AccountExistence> fetchAccountExistence(cloud::CloudDocuments& db, std::string uid) {
  try {
    auto reading = db.get("accounts", uid, cloud::ReadSource::defaultSource);
    const cloud::DocumentSnapshot doc = co_await std::move(reading);
    if (doc.exists()) co_return AccountExistence{AccountExists{}};
    co_return AccountExistence{AccountNotFound{}};
  } catch (...) {
    co_return AccountExistence{
        AccountReadError{std::current_exception(), StackTrace::current().toString()}};
  }
}

namespace {

struct SignInOutcome {
  std::optional<SessionUser> user;
  std::exception_ptr error;
  bool timedOut = false;
};

// Nobody awaits this task, so both paths must complete `outcome`, and the parameters are taken by
// value to live in its own frame.
QCoro::Task<void> runSignIn(
    std::function<QCoro::Task<std::optional<SessionUser>>()> signInAnonymously,
    Completer<SignInOutcome> outcome) {
  try {
    auto signingIn = signInAnonymously();
    auto user = co_await std::move(signingIn);
    outcome.complete(SignInOutcome{std::move(user), nullptr, false});
  } catch (...) {
    outcome.complete(SignInOutcome{std::nullopt, std::current_exception(), false});
  }
}

}  // namespace

QCoro::Task<SetupSessionResult> resolveSetupSession(
    std::optional<SessionUser> currentUser,
    std::function<QCoro::Task<std::optional<SessionUser>>()> signInAnonymously,
    TimerSource& timers) {
  if (currentUser) {
    if (currentUser->uid.empty()) {
      co_return SetupSessionResult{SetupSessionFailed{SetupSessionFailure::invalidSession}};
    }
    co_return SetupSessionResult{SetupSessionReady{currentUser->uid, false}};
  }
  // Sign-in and timer race to complete the same state, and the first one wins. A sign-in answering
  // after 16 seconds is ignored, as the timer completed at 15.
  Completer<SignInOutcome> outcome;
  // Keep this handle across the wait: a source may stop a timer whose last handle is gone.
  auto timer = timers.start(std::chrono::seconds(15), [outcome]() mutable {
    outcome.complete(SignInOutcome{std::nullopt, nullptr, true});
  });
  runSignIn(std::move(signInAnonymously), outcome);
  const SignInOutcome result = co_await outcome.future();
  timer->cancel();
  if (result.timedOut) {
    co_return SetupSessionResult{SetupSessionFailed{SetupSessionFailure::signInUnreachable}};
  }
  if (result.error) std::rethrow_exception(result.error);
  // True marks a session started here; an existing user gets false above.
  if (result.user && !result.user->uid.empty()) {
    co_return SetupSessionResult{SetupSessionReady{result.user->uid, true}};
  }
  co_return SetupSessionResult{SetupSessionFailed{SetupSessionFailure::anonymousSignInEmpty}};
}

Entity persistableUserWithManualTimezone(const Entity& user, bool useSystemTimezone,
                                         const std::optional<Entity>& previousUser) {
  if (!useSystemTimezone || !previousUser) return user;
  Entity::Changes changes;
  changes.userLocation = previousUser->userLocation();
  // Without an earlier location to restore, the user keeps the one it carries.
  if (!changes.userLocation) return user;
  return user.copyWith(changes);
}

// A user without a photo URL keeps its photo source unchanged.
Entity fixUserForPhotoSource(const Entity& user) {
  if (user.photoUrl() && user.photoSource() != PhotoSource::custom) {
    Entity::Changes changes;
    changes.photoSource = PhotoSource::custom;
    return user.copyWith(changes);
  }
  return user;
}

}  // namespace meridale
