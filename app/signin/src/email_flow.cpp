/*
 * Holds the parts of the email sign-in that need no view: the Firebase call for each action,
 * address checks, blank removal and the choice of provider buttons. runEmailFlow() performs one
 * action and returns the state reached, with busyStateFor() naming the state for the time in
 * between. Failures of the awaited calls reach the caller as exceptions.
 */
#include "signin/email_flow.h"

#include <QRegularExpression>

#include <stdexcept>

#include <firebase/auth_credential.h>
#include <firebase/firebase_auth.h>

namespace meridale {

QCoro::Task<AuthFlowState> runEmailFlow(FirebaseAuth& auth, AuthAction action, bool linking,
                                        std::string email, std::string password) {
  // Read before the first await. An anonymous user who signs up keeps the account, as the password
  // credential is linked to it and no new user is created.
  const bool anonymous = auth.currentUser() && auth.currentUser()->isAnonymous;
  switch (action) {
    case AuthAction::signIn:
      co_await auth.signInWithEmailAndPassword(std::move(email), std::move(password));
      co_return AuthFlowState::signedIn;
    case AuthAction::signUp:
      if (anonymous || linking) {
        co_await auth.linkWithCredential(
            EmailAuthProvider::credential(std::move(email), std::move(password)));
        co_return AuthFlowState::credentialLinked;
      }
      co_await auth.createUserWithEmailAndPassword(std::move(email), std::move(password));
      co_return AuthFlowState::userCreated;
    case AuthAction::link:
      co_await auth.linkWithCredential(
          EmailAuthProvider::credential(std::move(email), std::move(password)));
      co_return AuthFlowState::credentialLinked;
    case AuthAction::reauthenticate:
      co_await auth.reauthenticateWithCredential(
          EmailAuthProvider::credential(std::move(email), std::move(password)));
      co_return AuthFlowState::signedIn;
  }
  throw std::invalid_argument("Invalid auth action: " + std::to_string(static_cast<int>(action)));
}

// Linking counts as signing up here.
AuthFlowState busyStateFor(AuthAction action) {
  return action == AuthAction::signIn || action == AuthAction::reauthenticate
             ? AuthFlowState::signingIn
             : AuthFlowState::signingUp;
}

bool isValidEmail(const QString& value) {
  static const QRegularExpression address(QStringLiteral(R"(^[^\s@]+@[^\s@.]+(\.[^\s@.]+)+$)"));
  return address.match(value).hasMatch();
}

// Removes blanks inside the text too, tabs and line breaks included: "12 34" becomes "1234".
QString withoutBlanks(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  for (const QChar c : text) {
    if (!c.isSpace()) kept += c;
  }
  return kept;
}

QString resolveProviderButtonAsset(const QString& providerId) {
  if (providerId == u"google.com") return QStringLiteral("assets/google_logo.svg");
  if (providerId == u"apple.com") return QStringLiteral("assets/apple_logo.svg");
  throw std::invalid_argument("Unknown providerId " + providerId.toStdString());
}

SignInPlatform currentSignInPlatform() {
#if defined(Q_OS_ANDROID)
  return SignInPlatform::android;
#elif defined(Q_OS_IOS)
  return SignInPlatform::ios;
#elif defined(Q_OS_MACOS)
  return SignInPlatform::macos;
#elif defined(Q_OS_WIN)
  return SignInPlatform::windows;
#else
  // A system not matched above counts as Linux.
  return SignInPlatform::linux;
#endif
}

// Keeps the configured order. With password, google.com and apple.com configured, Windows and
// Linux show google.com alone, while Android, iOS and macOS show google.com and apple.com.
std::vector<QString> shownOAuthProviders(const std::vector<QString>& configured,
                                         SignInPlatform platform) {
  const bool mobileOrMac = platform == SignInPlatform::android || platform == SignInPlatform::ios ||
                           platform == SignInPlatform::macos;
  std::vector<QString> shown;
  for (const QString& id : configured) {
    if (id == u"password" || id == u"phone") continue;  // not OAuth
    if (id == u"google.com" || mobileOrMac) shown.push_back(id);
  }
  return shown;
}

}  // namespace meridale
