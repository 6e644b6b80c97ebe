#pragma once

#include <QObject>

#include <QCoroTask>

#include <exception>
#include <memory>

#include <firebase/auth_credential.h>
#include <firebase/auth_user.h>

#include "signin/desktop_google_sign_in.h"

namespace meridale {

class FirebaseAuth;

// What a sign-in view asked a provider for. `reauthenticate` signs the current user in again
// and refuses any other account, which never becomes the current user.
enum class AuthAction { signIn, signUp, link, reauthenticate };

// Follows one provider's sign-in (a sign-in view or a provider button).
class AuthProviderListener {
 public:
  virtual ~AuthProviderListener() = default;
  virtual void onBeforeSignIn() {}
  virtual void onCredentialReceived(const AuthCredential&) {}
  virtual void onCredentialLinked(const AuthCredential&) {}
  virtual void onSignedIn(const UserCredential&) {}
  virtual void onCanceled() {}
  virtual void onError(const std::exception_ptr&) {}
};

// The Google provider on the desktop: signs in through the system browser and hands the
// Google credential to the authentication client: linked to the current user for a link, and
// for a sign-in or registration while the user is anonymous; otherwise a sign-in with it. One
// browser sign-in runs at a time: a request while one is running is dropped.
class TazelGoogleProvider : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kProviderId = "google.com";

  TazelGoogleProvider(FirebaseAuth& auth, GoogleSignInSettings settings,
                      std::shared_ptr<TimerSource> timers,
                      DesktopGoogleSignIn::OpenBrowser openBrowser = {}, QObject* parent = nullptr);
  ~TazelGoogleProvider() override;

  // The provider reports to the last listener set (a weak reference).
  void setListener(std::weak_ptr<AuthProviderListener> listener) {
    listener_ = std::move(listener);
  }

  // The sign-in a view starts: the listener hears before-sign-in, then the browser opens.
  void signIn(AuthAction action);
  // Starts the browser sign-in unless one is running.
  void desktopSignIn(AuthAction action);
  bool isSigningIn() const { return inFlight_; }

  // The browser client, made on first use and kept.
  DesktopGoogleSignIn& googleSignIn();

 signals:
  // A browser sign-in ended, however.
  void signInEnded();

 private:
  QCoro::Task<void> browserSignIn(AuthAction action);

  FirebaseAuth& auth_;
  GoogleSignInSettings settings_;
  std::shared_ptr<TimerSource> timers_;
  DesktopGoogleSignIn::OpenBrowser openBrowser_;
  DesktopGoogleSignIn* client_ = nullptr;
  std::weak_ptr<AuthProviderListener> listener_;
  bool inFlight_ = false;
};

}  // namespace meridale
