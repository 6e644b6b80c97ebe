/*
 * Runs the deletion of an account, either on the user's request through run() or as the completion
 * of an earlier attempt through resume(). A pending record is written before the first destructive
 * step and cleared only after the sign-in user is gone or the service has refused for an old
 * sign-in, so an interrupted deletion can be recognised later. Both paths send the erase and the
 * user deletion through retried(), which repeats failures and, where someone can be asked,
 * requests a new sign-in. Failures end up in failure_ and an Outcome instead of leaving as
 * exceptions.
 */
#include "account/account_deletion.h"

#include <firebase/auth_exception.h>
#include <firebase/id_token.h>
#include <tazel_logger/tazel_logger.h>

namespace meridale {

namespace {

std::optional<std::int64_t> claimSeconds(const Json& claims, const char* key) {
  const auto found = claims.find(key);
  if (found == claims.end() || !found->is_number()) return std::nullopt;
  // Read as a double so that whole and fractional numbers are both accepted; the fraction is cut
  // off.
  return static_cast<std::int64_t>(found->get<double>());
}

// The same refusal can arrive as two exception types, one carrying it as a code and the other as
// its text. Everything else counts as an ordinary failure that may be retried.
bool refusedForOldSignIn(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const AuthException& auth) {
    return auth.code() == "requires-recent-login";
  } catch (const AuthRefusal& refusal) {
    return std::string_view(refusal.what()) == "requires-recent-login";
  } catch (...) {
  }
  return false;
}

std::string describe(const std::exception_ptr& error) {
  return LogError::of(error).message;
}

}  // namespace

// Compares two times written in the token itself, so the device's clock plays no part. With "iat"
// 1000 and "auth_time" 940 the age is 60 seconds, which is then held against the window. A missing
// claim, an unreadable token or a sign-in later than the issue time (a negative age) counts as not
// fresh.
bool signInIsFresh(std::string_view idToken) {
  const auto claims = id_token::claims(idToken);
  if (!claims || !claims->is_object()) return false;
  const auto issuedAt = claimSeconds(*claims, "iat");
  const auto signedInAt = claimSeconds(*claims, "auth_time");
  if (!issuedAt || !signedInAt) return false;
  const std::chrono::seconds age(*issuedAt - *signedInAt);
  return age >= std::chrono::seconds(0) && age < kFreshSignInWindow;
}

QCoro::Task<AccountDeletion::Outcome> AccountDeletion::run() {
  // A second call during a run is turned away before it can clear the first one's failure_.
  if (running_) co_return Outcome::declined;
  running_ = true;
  failure_.clear();
  Outcome outcome = Outcome::failed;
  std::exception_ptr error;
  try {
    outcome = co_await attempt();
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    failure_ = describe(error);
    // Once the erase has begun the record says so; before it nothing changed.
    outcome = steps_.pendingUid && steps_.pendingUid() ? Outcome::unfinished : Outcome::failed;
    TazelLogger::error(outcome == Outcome::unfinished
                           ? "Failed to delete account; it is finished at the next start"
                           : "Failed to delete account",
                       {.error = LogError::of(error)});
  }
  running_ = false;
  co_return outcome;
}

QCoro::Task<AccountDeletion::Outcome> AccountDeletion::attempt() {
  const std::optional<std::string> uid = steps_.uid();
  if (!uid) throw std::runtime_error("Nobody is signed in.");

  // The service, not this device's clock, says whether the sign-in is fresh; a new sign-in
  // makes it so, which the service is asked to confirm before anything goes.
  bool signedInAgain = false;
  // Asks for at most one new sign-in: not fresh, sign in, ask again, and a second "not fresh"
  // throws. Nothing has been marked or erased yet, so leaving here as declined costs the user
  // nothing.
  while (true) {
    auto asking = steps_.signInIsFresh();
    const bool fresh = co_await std::move(asking);
    if (fresh) break;
    if (signedInAgain)
      throw std::runtime_error("The service does not take the new sign-in as fresh.");
    if (!mounted()) co_return Outcome::declined;
    auto reauthenticating = steps_.reauthenticate();
    const bool again = co_await std::move(reauthenticating);
    if (!again) co_return Outcome::declined;
    signedInAgain = true;
  }
  // Whatever happened meanwhile, only the user who asked is ever deleted.
  if (steps_.uid() != uid) throw std::runtime_error("The signed-in user changed.");

  // From here on the deletion is finished, now or at a later start.
  steps_.markPending(*uid);
  // The sign-out flow is handed the erase and the user deletion as callbacks. They capture this
  // object, which therefore has to outlive the await on signOut below.
  SignOut::Request request;
  request.viewMounted = steps_.viewMounted;
  request.clearPreferences = true;
  request.deleteAccountData = [this, uid]() -> QCoro::Task<void> {
    auto erasing = retried([this, uid] { return steps_.eraseData(*uid); }, Asking::user);
    co_await std::move(erasing);
  };
  request.onDeleteAccount = [this]() -> QCoro::Task<void> {
    auto deleting = deleteSignInUser(Asking::user);
    co_await std::move(deleting);
  };
  auto signingOut = steps_.signOut(std::move(request));
  co_await std::move(signingOut);
  // The record is the truth: it goes only with the sign-in user.
  if (steps_.pendingUid && steps_.pendingUid()) {
    // The record is still set at this point, so run() reports this as unfinished, not as failed.
    throw std::runtime_error("The sign-in user was not deleted.");
  }
  co_return Outcome::deleted;
}

// Repeats a step until it succeeds or its tries are used up. With two entries in retryDelays, the
// first failure waits for entry 0, the second for entry 1, and the third is rethrown, so there are
// three tries. A refusal for an old sign-in is handled apart: it is met once with a new sign-in
// and uses up none of these tries.
QCoro::Task<void> AccountDeletion::retried(const std::function<QCoro::Task<void>()>& step,
                                           Asking asking) {
  const std::function<QCoro::Task<void>()> run = step;  // kept in this frame while it runs
  std::size_t tries = 0;
  bool askedAgain = false;
  while (true) {
    // Carried out of the handler because C++ does not allow co_await inside a catch block, and
    // both the new sign-in and the delay have to be awaited.
    std::exception_ptr error;
    try {
      auto trying = run();
      co_await std::move(trying);
      co_return;
    } catch (...) {
      error = std::current_exception();
    }
    if (refusedForOldSignIn(error)) {
      // Only a new sign-in helps; waiting does not.
      if (asking == Asking::nobody || askedAgain || !mounted()) std::rethrow_exception(error);
      TazelLogger::warning("The service wants a new sign-in before it deletes the account.");
      auto reauthenticating = steps_.reauthenticate();
      const bool again = co_await std::move(reauthenticating);
      if (!again) std::rethrow_exception(error);
      askedAgain = true;
      continue;
    }
    if (tries >= steps_.retryDelays.size()) std::rethrow_exception(error);
    TazelLogger::warning("A step of the account deletion failed; trying again.",
                         {.data = Json{{"try", tries + 1}, {"error", describe(error)}}});
    if (steps_.wait) {
      auto waiting = steps_.wait(steps_.retryDelays[tries]);
      co_await std::move(waiting);
    }
    ++tries;
  }
}

QCoro::Task<void> AccountDeletion::deleteSignInUser(Asking asking) {
  auto deleting = retried(
      [this]() -> QCoro::Task<void> {
        // The object is passed as a parameter because a coroutine copies its parameters into its
        // own frame, whereas captures stay in the closure and would be lost with it.
        return [](AccountDeletion* self) -> QCoro::Task<void> {
          try {
            auto deletion = self->steps_.deleteUser();
            co_await std::move(deletion);
          } catch (const AuthException& error) {
            // Already gone (an earlier try that was answered too late): what we wanted.
            if (error.code() != "user-not-found") throw;
          }
        }(this);
      },
      asking);
  co_await std::move(deleting);
  // Reached only when the user was deleted or was already gone. Clearing the record any earlier
  // would let a failed deletion pass for a finished one.
  steps_.clearPending();
  steps_.logAccountDeleted();
}

// Repeats the erase from the beginning, since the record holds only the uid and not how far the
// earlier run came. Nobody is asked to sign in here, so a refusal for an old sign-in ends the
// attempt at once.
QCoro::Task<AccountDeletion::Outcome> AccountDeletion::resume(std::string uid) {
  if (running_) co_return Outcome::unfinished;
  running_ = true;
  failure_.clear();
  TazelLogger::info("Finishing the account deletion that an earlier run began.");
  Outcome outcome = Outcome::deleted;
  std::exception_ptr error;
  try {
    auto erasing = retried([this, uid] { return steps_.eraseData(uid); }, Asking::nobody);
    co_await std::move(erasing);
    // Releasing the tokens is a side step: its failure is logged and the deletion goes on. It
    // comes before the user is deleted, while the session still exists.
    if (steps_.releasePushTokens) {
      try {
        auto releasing = steps_.releasePushTokens(uid);
        co_await std::move(releasing);
      } catch (...) {
        TazelLogger::warning("The push tokens could not be released.",
                             {.data = Json{{"error", describe(std::current_exception())}}});
      }
    }
    auto deleting = deleteSignInUser(Asking::nobody);
    co_await std::move(deleting);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    failure_ = describe(error);
    TazelLogger::error("The account deletion could not be finished.",
                       {.error = LogError::of(error)});
    outcome = Outcome::unfinished;
    // Trying again at a later start would meet the same refusal, so the record is dropped and the
    // user is signed out locally. The outcome stays needsSignIn even if that sign-out fails.
    if (refusedForOldSignIn(error)) {
      // Nobody can sign in again here: the user is told, and signs in to delete again.
      steps_.clearPending();
      if (steps_.signOutLocally) {
        try {
          auto signingOut = steps_.signOutLocally();
          co_await std::move(signingOut);
        } catch (...) {
          TazelLogger::error("Signing out after the refused deletion failed.",
                             {.error = LogError::of(std::current_exception())});
        }
      }
      outcome = Outcome::needsSignIn;
    }
  }
  running_ = false;
  co_return outcome;
}

}  // namespace meridale
