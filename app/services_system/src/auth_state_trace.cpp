/*
 * Writes a short text trace of sign-in state changes. The stream overload formats one change; the
 * other overload runs it into a string and passes the result to the logger line by line. Kinds
 * without a fixed name are written as unknown, together with the text the change carries.
 */
#include "services_system/auth_state_trace.h"

#include <sstream>
#include <string>

#include <tazel_logger/tazel_logger.h>

namespace meridale {
namespace {

// Returns null for other, and for a value outside the enumerators, which matches no case. The
// caller takes null as the sign to print otherText instead.
const char* stateName(AuthStateKind kind) {
  switch (kind) {
    case AuthStateKind::awaitingEmailAndPassword:
      return "AwaitingEmailAndPassword";
    case AuthStateKind::awaitingPhoneNumber:
      return "AwaitingPhoneNumber";
    case AuthStateKind::smsCodeRequested:
      return "SMSCodeRequested";
    case AuthStateKind::smsCodeSent:
      return "SMSCodeSent";
    case AuthStateKind::phoneVerified:
      return "PhoneVerified";
    case AuthStateKind::signingIn:
      return "SigningIn";
    case AuthStateKind::signingUp:
      return "SigningUp";
    case AuthStateKind::mfaRequired:
      return "MFARequired";
    case AuthStateKind::credentialReceived:
      return "CredentialReceived";
    case AuthStateKind::credentialLinked:
      return "CredentialLinked";
    case AuthStateKind::userCreated:
      return "UserCreated";
    case AuthStateKind::signedIn:
      return "SignedIn";
    case AuthStateKind::authFailed:
      return "AuthFailed";
    case AuthStateKind::uninitialized:
      return "Uninitialized";
    case AuthStateKind::other:
      break;
  }
  return nullptr;
}

}  // namespace

void logFirebaseAuthState(const AuthStateChange& change, std::ostream& out) {
  const char* name = stateName(change.kind);
  if (name == nullptr) {
    out << "[AuthState] Unknown: " << change.otherText << std::endl;
    return;
  }
  out << "[AuthState] changed: " << name << '\n';
  // A requested code carries the phone number, which stays out of the trace.
  if (change.kind == AuthStateKind::authFailed) {
    // Only a failure adds this second, indented line, so a failed change gives at least two log
    // entries in the overload below.
    out << "\t\t\u21AAException: " << change.exceptionText << '\n';
  }
  out.flush();
}

void logFirebaseAuthState(const AuthStateChange& change) {
  std::ostringstream out;
  logFirebaseAuthState(change, out);
  std::istringstream lines(out.str());
  // getline drops the line ends, so the newline that closes the trace does not produce an empty
  // log entry.
  for (std::string line; std::getline(lines, line);) TazelLogger::info(line);
}

}  // namespace meridale
