/*
 * Runs the Google sign-in for an auth action and reports its progress to a listener. signIn()
 * leads to browserSignIn(), which gets Google tokens from the desktop client, turns them into a
 * Firebase credential and then reauthenticates, links or signs in with it. inFlight_ lets one run
 * through at a time and is cleared before signInEnded(). The listener is held weakly, so it is
 * locked anew for each report and may be gone by then.
 */
#include "signin/tazel_google_provider.h"

#include <QPointer>

#include <firebase/firebase_auth.h>
#include <tazel_logger/tazel_logger.h>

namespace meridale {

TazelGoogleProvider::TazelGoogleProvider(FirebaseAuth& auth, GoogleSignInSettings settings,
                                         std::shared_ptr<TimerSource> timers,
                                         DesktopGoogleSignIn::OpenBrowser openBrowser,
                                         QObject* parent)
    : QObject(parent),
      auth_(auth),
      settings_(std::move(settings)),
      timers_(std::move(timers)),
      openBrowser_(std::move(openBrowser)) {}

TazelGoogleProvider::~TazelGoogleProvider() = default;

// Created on first use and then kept; as a child of this object it is deleted with it.
DesktopGoogleSignIn& TazelGoogleProvider::googleSignIn() {
  if (client_ == nullptr) client_ = new DesktopGoogleSignIn(settings_, timers_, openBrowser_, this);
  return *client_;
}

void TazelGoogleProvider::signIn(AuthAction action) {
  // Told at each call, even when desktopSignIn() then ignores the press because a sign-in is
  // running.
  if (auto listener = listener_.lock()) listener->onBeforeSignIn();
  desktopSignIn(action);
}

void TazelGoogleProvider::desktopSignIn(AuthAction action) {
  if (inFlight_) return;  // the running sign-in's outcome is what the listener hears
  // Set before the call: when the browser cannot open, the coroutine ends before it returns here
  // and has already cleared the flag.
  inFlight_ = true;
  browserSignIn(action);
}

QCoro::Task<void> TazelGoogleProvider::browserSignIn(AuthAction action) {
  QPointer<TazelGoogleProvider> self(this);
  // Nothing escapes: whatever goes wrong is logged and reported to the listener.
  try {
    QCoro::Task<std::optional<GoogleCredentials>> browsing = googleSignIn().signInOnline();
    const std::optional<GoogleCredentials> tokens = co_await std::move(browsing);
    if (!self) co_return;
    if (!tokens) {
      if (auto listener = listener_.lock()) listener->onCanceled();
    } else {
      const AuthCredential credential =
          GoogleAuthProvider::credential(tokens->idToken, tokens->accessToken);
      if (auto listener = listener_.lock()) listener->onCredentialReceived(credential);
      const auto& user = auth_.currentUser();
      // An anonymous user gets the Google credential linked, so the existing account is kept.
      // Reauthentication is tested first and wins over this.
      const bool link = action == AuthAction::link || (user && user->isAnonymous);
      if (action == AuthAction::reauthenticate) {
        // Another account is refused by the client and never replaces the session.
        QCoro::Task<UserCredential> again = auth_.reauthenticateWithCredential(credential);
        const UserCredential signedIn = co_await std::move(again);
        if (!self) co_return;
        if (auto listener = listener_.lock()) listener->onSignedIn(signedIn);
      } else if (link) {
        QCoro::Task<UserCredential> linking = auth_.linkWithCredential(credential);
        co_await std::move(linking);
        if (!self) co_return;
        if (auto listener = listener_.lock()) listener->onCredentialLinked(credential);
      } else {
        QCoro::Task<UserCredential> signingIn = auth_.signInWithCredential(credential);
        const UserCredential signedIn = co_await std::move(signingIn);
        if (!self) co_return;
        if (auto listener = listener_.lock()) listener->onSignedIn(signedIn);
      }
    }
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    TazelLogger::error<TazelGoogleProvider>("Google sign-in failed",
                                            {.error = LogError::of(error), .method = "signIn"});
    if (self) {
      if (auto listener = listener_.lock()) listener->onError(error);
    }
  }
  if (!self) co_return;
  // Reached after success, cancellation and failure alike, and cleared before the signal so that a
  // handler can start the next sign-in.
  inFlight_ = false;
  emit signInEnded();
}

}  // namespace meridale
