#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <records/clock.h>
#include <shell/sign_out.h>

namespace meridale {

// The authentication service deletes a user without asking for a new sign-in for five minutes
// after that sign-in. The deletion starts erasing only within three, so its own steps (and a
// few retries) fit in what is left.
inline constexpr std::chrono::minutes kFreshSignInWindow{3};

// Whether the sign-in behind `idToken` is fresh enough to start a deletion, by the service's own
// clock: the token's issue time ("iat") against its sign-in time ("auth_time"), both written by
// the service. Only a token the service has just issued tells the service's "now": callers
// refresh it first. A token without both times counts as old: asking again is the safe side.
bool signInIsFresh(std::string_view idToken);

// The waits between the tries of a step after the erase has begun: four more tries, about a
// quarter of a minute in all.
inline const std::vector<std::chrono::milliseconds> kDeletionRetryDelays{
    std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(4),
    std::chrono::seconds(8)};

// A begun deletion that a start could not finish; its text is the one shown to the user.
class AccountDeletionUnfinished : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The key of the box "general" that records a begun deletion: the uid whose data is being
// erased, until its sign-in user is deleted.
inline constexpr const char* kPendingAccountDeletionKey = "account_deletion_pending";

// Deletes the signed-in user's account and everything the cloud holds of them.
//
// Before anything is erased the service is asked whether the sign-in is fresh; when it is not,
// the user signs in again (and the service is asked again). Every failure up to there leaves
// everything in place. Then the deletion is recorded as begun (it survives a restart), and the
// program's sign-out for deletion erases the cloud data, releases the push tokens and deletes
// the sign-in user, posting "account_deleted" once, before it tears the application down. From
// the erase on, a failing step is tried again; a service that wants a newer sign-in asks the
// user once more. What still fails is left to the next start (`resume`), which finishes it
// before the store starts. One run at a time.
class AccountDeletion {
 public:
  enum class Outcome {
    deleted,
    // The user did not sign in again before the erase (or the view went away): nothing changed.
    declined,
    // A failure before the erase: nothing changed.
    failed,
    // The data is erased (in part or all) but the sign-in user still exists; the deletion is
    // still recorded as begun, and the next start finishes it.
    unfinished,
    // `resume` only: the service wants a new sign-in, which a start cannot ask for. The record
    // is dropped and the local session with it; the user has to sign in and delete again.
    needsSignIn,
  };

  struct Steps {
    // The signed-in user's uid.
    std::function<std::optional<std::string>()> uid;
    // Asks the service (a freshly issued ID token, see signInIsFresh) whether the sign-in is
    // fresh; throws when the service cannot be asked.
    std::function<QCoro::Task<bool>()> signInIsFresh;
    // Asks the same user to sign in again; true when they did.
    std::function<QCoro::Task<bool>()> reauthenticate;
    // The record of a begun deletion, kept across restarts: its uid, or none.
    std::function<std::optional<std::string>()> pendingUid;
    std::function<void(std::string uid)> markPending;
    std::function<void()> clearPending;
    // The program's sign-out (SignOut::signOut).
    std::function<QCoro::Task<SignOut::Outcome>(SignOut::Request)> signOut;
    std::function<QCoro::Task<void>(std::string uid)> eraseData;
    // `resume` only (the sign-out releases them otherwise).
    std::function<QCoro::Task<void>(std::string uid)> releasePushTokens;
    // Deletes the sign-in user; throws AuthException when the service refuses.
    std::function<QCoro::Task<void>()> deleteUser;
    // Drops the local session (`resume` only, when the service wants a new sign-in).
    std::function<QCoro::Task<void>()> signOutLocally;
    std::function<void()> logAccountDeleted;
    // Whether the view that asked is still there (none: always).
    std::function<bool()> viewMounted;
    // Waits between tries (none: no wait).
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> wait;
    std::vector<std::chrono::milliseconds> retryDelays = kDeletionRetryDelays;
  };

  explicit AccountDeletion(Steps steps) : steps_(std::move(steps)) {}

  QCoro::Task<Outcome> run();
  // At start-up, before the store starts: finishes the deletion an earlier run began for `uid`
  // (the signed-in user): erases again (what is gone stays gone), releases the push tokens and
  // deletes the sign-in user. Asks nobody: a service that wants a new sign-in gives
  // needsSignIn. Never throws.
  QCoro::Task<Outcome> resume(std::string uid);
  bool running() const { return running_; }
  // Why the last run or resume did not delete (empty when it did).
  const std::string& failure() const { return failure_; }

 private:
  enum class Asking { user, nobody };
  QCoro::Task<Outcome> attempt();
  // Runs `step` until it succeeds, waiting between tries; a refusal for an old sign-in asks the
  // user (when `asking` allows) and tries again. Throws what the last try threw.
  QCoro::Task<void> retried(const std::function<QCoro::Task<void>()>& step, Asking asking);
  QCoro::Task<void> deleteSignInUser(Asking asking);
  bool mounted() const { return !steps_.viewMounted || steps_.viewMounted(); }

  Steps steps_;
  bool running_ = false;
  std::string failure_;
};

}  // namespace meridale
