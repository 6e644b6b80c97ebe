#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace meridale {

// A refusal or failure of the authentication service. `code` is the client code callers match
// on ("wrong-password", "email-already-in-use", "requires-recent-login",
// "network-request-failed", ...); `message` is the service's own text.
class AuthException : public std::runtime_error {
 public:
  AuthException(std::string code, std::string message);

  const std::string& code() const { return code_; }
  const std::string& message() const { return message_; }
  // Whether the session itself was refused (expired or revoked refresh token, disabled or
  // deleted user, nobody signed in): retrying cannot help, unlike a network failure.
  bool endsSession() const;

  // The exception for an error message of the Identity Toolkit or Secure Token service, such as
  // "EMAIL_EXISTS" or "WEAK_PASSWORD : Password should be at least 6 characters".
  static AuthException fromServerMessage(std::string_view serverMessage);

 private:
  std::string code_;
  std::string message_;
};

// The client code of a service error name ("EMAIL_EXISTS" → "email-already-in-use"); unknown
// names give "internal-error".
std::string authErrorCodeForServerError(std::string_view serverError);

}  // namespace meridale
