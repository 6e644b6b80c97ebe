#pragma once

#include <iostream>
#include <string>

namespace meridale {

// The states of the sign-in forms, as the trace names them.
enum class AuthStateKind {
  awaitingEmailAndPassword,
  awaitingPhoneNumber,
  smsCodeRequested,
  smsCodeSent,
  phoneVerified,
  signingIn,
  signingUp,
  mfaRequired,
  credentialReceived,
  credentialLinked,
  userCreated,
  signedIn,
  authFailed,
  uninitialized,
  other,
};

struct AuthStateChange {
  AuthStateKind kind = AuthStateKind::uninitialized;
  // The failure's text, for authFailed.
  std::string exceptionText;
  // The state's own text, for other.
  std::string otherText;
};

// Writes one state change of the sign-in forms to `out`, one line per item. Phone numbers,
// credentials and verification data never appear.
void logFirebaseAuthState(const AuthStateChange& change, std::ostream& out);
// The same lines through the logger: the program speaks through it only.
void logFirebaseAuthState(const AuthStateChange& change);

}  // namespace meridale
