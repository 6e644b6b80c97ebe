/*
 * Turns the error text of the authentication service into an exception that carries a stable
 * client code and a readable message. The text is split into a name and details, the name is
 * looked up in a fixed table, and both results go to the constructor. endsSession() then judges by
 * the client code alone, so its list and the table must use the same spellings.
 */
#include "firebase/auth_exception.h"

#include <array>
#include <utility>

namespace meridale {

namespace {

// Service error names and the client codes callers know. "INVALID_LOGIN_CREDENTIALS" keeps its
// own name: the sign-in form matches it as it stands.
constexpr std::array<std::pair<std::string_view, std::string_view>, 31> kCodes{{
    {"EMAIL_EXISTS", "email-already-in-use"},
    {"EMAIL_NOT_FOUND", "user-not-found"},
    {"USER_NOT_FOUND", "user-not-found"},
    {"INVALID_PASSWORD", "wrong-password"},
    {"INVALID_LOGIN_CREDENTIALS", "INVALID_LOGIN_CREDENTIALS"},
    {"USER_DISABLED", "user-disabled"},
    {"TOO_MANY_ATTEMPTS_TRY_LATER", "too-many-requests"},
    {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", "requires-recent-login"},
    {"TOKEN_EXPIRED", "user-token-expired"},
    {"INVALID_ID_TOKEN", "invalid-user-token"},
    {"INVALID_REFRESH_TOKEN", "invalid-user-token"},
    {"MISSING_REFRESH_TOKEN", "internal-error"},
    {"USER_MISMATCH", "user-mismatch"},
    {"WEAK_PASSWORD", "weak-password"},
    {"INVALID_EMAIL", "invalid-email"},
    {"MISSING_EMAIL", "missing-email"},
    {"MISSING_PASSWORD", "missing-password"},
    {"OPERATION_NOT_ALLOWED", "operation-not-allowed"},
    {"PASSWORD_LOGIN_DISABLED", "operation-not-allowed"},
    {"ADMIN_ONLY_OPERATION", "admin-restricted-operation"},
    {"FEDERATED_USER_ID_ALREADY_LINKED", "credential-already-in-use"},
    {"PROVIDER_ALREADY_LINKED", "provider-already-linked"},
    {"NO_SUCH_PROVIDER", "no-such-provider"},
    {"INVALID_IDP_RESPONSE", "invalid-credential"},
    {"INVALID_CREDENTIAL", "invalid-credential"},
    {"INVALID_OOB_CODE", "invalid-action-code"},
    {"EXPIRED_OOB_CODE", "expired-action-code"},
    {"INVALID_CODE", "invalid-verification-code"},
    {"INVALID_API_KEY", "invalid-api-key"},
    {"API_KEY_INVALID", "invalid-api-key"},
    {"QUOTA_EXCEEDED", "quota-exceeded"},
}};

// Strips spaces only, not tabs or line breaks. The result is a view into the caller's text and
// must not outlive it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

// The base class is initialised first and copies both strings into what(), so moving them into the
// members afterwards is harmless.
AuthException::AuthException(std::string code, std::string message)
    : std::runtime_error("[auth/" + code + "] " + message),
      code_(std::move(code)),
      message_(std::move(message)) {}

// The match is exact and case-sensitive, so callers pass the bare name without details or
// surrounding spaces.
std::string authErrorCodeForServerError(std::string_view serverError) {
  for (const auto& [name, code] : kCodes)
    if (name == serverError) return std::string(code);
  return "internal-error";
}

AuthException AuthException::fromServerMessage(std::string_view serverMessage) {
  // The service sends "NAME" or "NAME : details".
  const auto separator = serverMessage.find(" : ");
  const std::string_view name = trimmed(
      separator == std::string_view::npos ? serverMessage : serverMessage.substr(0, separator));
  // For "WEAK_PASSWORD : Password should be at least 6 characters" the separator is at 13, so the
  // details start at 16. A bare "EMAIL_EXISTS" has no separator and serves as both name and
  // message.
  const std::string_view detail = separator == std::string_view::npos
                                      ? serverMessage
                                      : trimmed(serverMessage.substr(separator + 3));
  return AuthException(authErrorCodeForServerError(name), std::string(detail));
}

// "requires-recent-login" is left out, so that refusal does not count as the end of the session.
// "no-current-user" has no entry in the table and can only come from an exception constructed with
// that code.
bool AuthException::endsSession() const {
  return code_ == "user-token-expired" || code_ == "user-disabled" || code_ == "user-not-found" ||
         code_ == "invalid-user-token" || code_ == "no-current-user";
}

}  // namespace meridale
