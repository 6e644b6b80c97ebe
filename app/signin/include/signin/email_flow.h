#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>
#include <string>
#include <vector>

#include "signin/tazel_google_provider.h"

namespace meridale {

class FirebaseAuth;

// The states a sign-in flow publishes, in the order a run passes them.
enum class AuthFlowState {
  idle,
  signingIn,
  signingUp,
  signedIn,
  userCreated,
  credentialLinked,
  failed,
};

// The e-mail flow for the form's action: a sign-in signs in with the credential; a
// registration links it to the current user when that user is anonymous or the screen is
// linking (it never creates a second user then), otherwise it creates a new user; a link
// links it to the current user. Gives the state the flow ends in; throws the service's
// AuthException when it refuses.
QCoro::Task<AuthFlowState> runEmailFlow(FirebaseAuth& auth, AuthAction action, bool linking,
                                        std::string email, std::string password);

// The state a run of the e-mail flow passes while it waits for the service.
AuthFlowState busyStateFor(AuthAction action);

// Whether the kit's e-mail field takes the value as an address: one "@" with something before
// it and a dotted domain after it, and no blanks.
bool isValidEmail(const QString& value);
// What the e-mail field keeps of typed or pasted text: every blank is dropped as it arrives.
QString withoutBlanks(const QString& text);

// The logo of an OAuth provider's button (our own drawings, as SVG); throws std::invalid_argument
// "Unknown providerId <id>" for any provider but Google and Apple.
QString resolveProviderButtonAsset(const QString& providerId);

// The kinds of platforms the provider list is filtered by.
enum class SignInPlatform { android, ios, macos, windows, linux };
SignInPlatform currentSignInPlatform();

// The OAuth providers the login view shows, in order, of the configured ones: the desktop
// Google provider always, any other only on Android, iOS and macOS.
std::vector<QString> shownOAuthProviders(const std::vector<QString>& configured,
                                         SignInPlatform platform);

}  // namespace meridale
