#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <records/clock.h>
#include <shell/sign_out.h>

namespace meridale {

// How long after a sign-in the authentication service still deletes a user without asking for a
// new one is five minutes; we ask again a minute before that, so the deletion's own steps fit.
inline constexpr std::chrono::minutes kRecentSignInWindow{4};

// Whether the sign-in behind `idToken` ("auth_time" of its claims) is recent enough at `now`.
// A token without a readable sign-in time counts as old: asking again is the safe side.
bool signInIsRecent(std::string_view idToken, TimePoint now);

// Deletes the signed-in user's account and everything the cloud holds of them. The user signs
// in again first when the sign-in is too old, so the service cannot refuse halfway; then the
// program's sign-out for deletion erases the cloud data, releases the push tokens, deletes the
// sign-in user, posts "account_deleted" once, and only then tears the application down. A
// failure leaves the user signed in with the application as it was. One run at a time.
class AccountDeletion {
 public:
  enum class Outcome {
    deleted,
    // The user did not sign in again (or the view went away meanwhile): nothing changed.
    declined,
    failed,
  };

  struct Steps {
    // The signed-in user's uid.
    std::function<std::optional<std::string>()> uid;
    // Whether the service will delete the user without a new sign-in.
    std::function<QCoro::Task<bool>()> signInIsRecent;
    // Asks the same user to sign in again; true when they did.
    std::function<QCoro::Task<bool>()> reauthenticate;
    // The program's sign-out (SignOut::signOut).
    std::function<QCoro::Task<SignOut::Outcome>(SignOut::Request)> signOut;
    std::function<QCoro::Task<void>(std::string uid)> eraseData;
    // Deletes the sign-in user; throws AuthException when the service refuses.
    std::function<QCoro::Task<void>()> deleteUser;
    std::function<void()> logAccountDeleted;
    // Whether the view that asked is still there (none: always).
    std::function<bool()> viewMounted;
  };

  explicit AccountDeletion(Steps steps) : steps_(std::move(steps)) {}

  QCoro::Task<Outcome> run();
  bool running() const { return running_; }

 private:
  QCoro::Task<Outcome> attempt();
  bool mounted() const { return !steps_.viewMounted || steps_.viewMounted(); }

  Steps steps_;
  bool running_ = false;
};

}  // namespace meridale
