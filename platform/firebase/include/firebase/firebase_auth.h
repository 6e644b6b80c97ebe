#pragma once

#include <operations/stream.h>
#include <records/clock.h>
#include <records/json.h>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "firebase/auth_credential.h"
#include "firebase/auth_exception.h"
#include "firebase/auth_user.h"
#include "firebase/firebase_options.h"
#include "firebase/session_store.h"

class QNetworkAccessManager;

namespace meridale {

// Client of the authentication service (Identity Toolkit and Secure Token REST APIs). Lives on
// the UI thread; every operation is a coroutine that completes with the service's answer and
// throws AuthException on a refusal or a network failure. The session is kept in a
// SessionStore, so a restart can restore it with restoreSession().
class FirebaseAuth : public QObject {
  Q_OBJECT

 public:
  FirebaseAuth(FirebaseOptions options, std::shared_ptr<SessionStore> sessionStore,
               const Clock& clock = Clock::system(), QObject* parent = nullptr);
  ~FirebaseAuth() override;

  const FirebaseOptions& options() const { return options_; }
  const std::optional<AuthUser>& currentUser() const { return user_; }

  // Loads the stored session, if any, and makes its user current (without a network call; an
  // expired token is refreshed on first use). Emits the state once either way.
  QCoro::Task<void> restoreSession();

  // A current ID token of the signed-in user, refreshed first when it expires within
  // id_token::kRefreshMargin or when `forceRefresh`. Throws "no-current-user" when nobody is
  // signed in.
  QCoro::Task<std::string> getIdToken(bool forceRefresh = false);

  QCoro::Task<UserCredential> signInAnonymously();
  QCoro::Task<UserCredential> createUserWithEmailAndPassword(std::string email,
                                                             std::string password);
  QCoro::Task<UserCredential> signInWithEmailAndPassword(std::string email, std::string password);
  QCoro::Task<UserCredential> signInWithCredential(AuthCredential credential);
  QCoro::Task<UserCredential> linkWithCredential(AuthCredential credential);
  QCoro::Task<UserCredential> reauthenticateWithCredential(AuthCredential credential);
  QCoro::Task<void> unlink(std::string providerId);
  QCoro::Task<void> sendEmailVerification();
  QCoro::Task<void> sendPasswordResetEmail(std::string email);
  QCoro::Task<void> reload();
  // Empty optionals leave a field as it is; an empty string removes it.
  QCoro::Task<void> updateProfile(std::optional<std::string> displayName,
                                  std::optional<std::string> photoUrl);
  // Deletes the signed-in account. The service may refuse with "requires-recent-login"; the
  // user then stays signed in.
  QCoro::Task<void> deleteUser();
  QCoro::Task<void> signOut();

  // Calls `listener` with the current user (queued, right after subscribing) and again after
  // every sign-in, sign-out or change of the signed-in uid.
  Subscription authStateChanges(std::function<void(const std::optional<AuthUser>&)> listener);
  // Like authStateChanges, and also after every change of the user's data.
  Subscription userChanges(std::function<void(const std::optional<AuthUser>&)> listener);

 signals:
  void authStateChanged(const std::optional<meridale::AuthUser>& user);
  void userChanged(const std::optional<meridale::AuthUser>& user);
  void idTokenChanged();
  // The service deleted the account of `uid`; sent before the sign-out that follows.
  void userDeleted(const std::string& uid);

 private:
  struct Tokens {
    std::string idToken;
    std::string refreshToken;
    TimePoint expiresAt;
  };
  // A token refresh in progress, which concurrent callers wait for instead of starting another.
  struct PendingRefresh;

  QCoro::Task<Json> callIdentityToolkit(QString method, Json body);
  QCoro::Task<Tokens> exchangeRefreshToken(std::string refreshToken);
  QCoro::Task<AuthUser> lookup(std::string idToken);
  // Takes the tokens of a sign-in answer, looks the user up and makes the session current.
  QCoro::Task<UserCredential> adoptSignIn(Json answer, std::string providerId);
  QCoro::Task<void> setSession(std::optional<Tokens> tokens, std::optional<AuthUser> user);
  QCoro::Task<void> persist();
  void publish(const std::optional<AuthUser>& previous);
  void scheduleRefresh();
  QCoro::Task<void> refreshInBackground();
  void requireUser(const char* method) const;
  Json idpRequest(const AuthCredential& credential) const;
  // Drops the session locally when the service says it is no longer valid.
  QCoro::Task<void> signOutIfSessionGone(const AuthException& error);
  Subscription subscribe(bool everyChange,
                         std::function<void(const std::optional<AuthUser>&)> listener);

  FirebaseOptions options_;
  std::shared_ptr<SessionStore> sessionStore_;
  const Clock& clock_;
  QNetworkAccessManager* network_;
  QTimer refreshTimer_;
  std::optional<Tokens> tokens_;
  std::optional<AuthUser> user_;
  std::shared_ptr<PendingRefresh> refreshing_;
};

}  // namespace meridale

Q_DECLARE_METATYPE(std::optional<meridale::AuthUser>)
