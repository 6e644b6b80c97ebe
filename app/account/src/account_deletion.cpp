#include "account/account_deletion.h"

#include <firebase/auth_exception.h>
#include <firebase/id_token.h>
#include <tazel_logger/tazel_logger.h>

namespace meridale {

bool signInIsRecent(std::string_view idToken, TimePoint now) {
  const auto claims = id_token::claims(idToken);
  if (!claims || !claims->is_object()) return false;
  const auto authTime = claims->find("auth_time");
  if (authTime == claims->end() || !authTime->is_number()) return false;
  const auto signedInAt =
      TimePoint(std::chrono::seconds(static_cast<std::int64_t>(authTime->get<double>())));
  return now >= signedInAt - std::chrono::minutes(1) && now - signedInAt < kRecentSignInWindow;
}

QCoro::Task<AccountDeletion::Outcome> AccountDeletion::run() {
  if (running_) co_return Outcome::declined;
  running_ = true;
  Outcome outcome = Outcome::failed;
  try {
    outcome = co_await attempt();
  } catch (...) {
    TazelLogger::error("Failed to delete account",
                       {.error = LogError::of(std::current_exception())});
  }
  running_ = false;
  co_return outcome;
}

QCoro::Task<AccountDeletion::Outcome> AccountDeletion::attempt() {
  const std::optional<std::string> uid = steps_.uid();
  if (!uid) throw std::runtime_error("Nobody is signed in.");

  bool recent = false;
  try {
    recent = co_await steps_.signInIsRecent();
  } catch (...) {
    // Unknown: ask again rather than risk a refusal halfway.
  }
  bool reauthenticated = false;
  if (!recent) {
    if (!mounted()) co_return Outcome::declined;
    const bool again = co_await steps_.reauthenticate();
    if (!again) co_return Outcome::declined;
    reauthenticated = true;
  }

  while (true) {
    // Whatever happened meanwhile, only the user who asked is ever deleted.
    if (steps_.uid() != uid) throw std::runtime_error("The signed-in user changed.");

    SignOut::Request request;
    request.viewMounted = steps_.viewMounted;
    request.clearPreferences = true;
    request.deleteAccountData = [this, uid]() -> QCoro::Task<void> {
      co_await steps_.eraseData(*uid);
    };
    request.onDeleteAccount = [this]() -> QCoro::Task<void> {
      try {
        co_await steps_.deleteUser();
      } catch (const AuthException& error) {
        throw AuthRefusal(error.code());
      }
      steps_.logAccountDeleted();
    };
    try {
      auto signOut = steps_.signOut(std::move(request));
      co_await std::move(signOut);
      co_return Outcome::deleted;
    } catch (const AuthRefusal& refusal) {
      const bool tooOld = std::string_view(refusal.what()) == "requires-recent-login";
      if (!tooOld || reauthenticated) {
        TazelLogger::error("Failed to delete account (FirebaseAuth)",
                           {.error = LogError::of(std::current_exception())});
        co_return Outcome::failed;
      }
    }
    // The service wants a newer sign-in after all; the application is whole again.
    if (!mounted()) co_return Outcome::declined;
    const bool again = co_await steps_.reauthenticate();
    if (!again) co_return Outcome::declined;
    reauthenticated = true;
  }
}

}  // namespace meridale
