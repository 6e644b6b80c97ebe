/*
 * Feeds server error strings to AuthException::fromServerMessage and checks the client code and
 * the message that come out, one table row per case.
 */
#include <firebase/auth_exception.h>
#include <gtest/gtest.h>

namespace meridale {
namespace {

TEST(AuthExceptionTest, MapsServiceErrorsToClientCodes) {
  struct Case {
    std::string serverMessage;
    std::string code;
    std::string message;
  };
  // Text after " : " becomes the message and the part before it picks the code; without that
  // separator the whole string is kept as the message. INVALID_LOGIN_CREDENTIALS passes through as
  // its own code, while an unknown or empty string gives internal-error.
  for (const auto& c : std::vector<Case>{
           {"EMAIL_EXISTS", "email-already-in-use", "EMAIL_EXISTS"},
           {"INVALID_PASSWORD", "wrong-password", "INVALID_PASSWORD"},
           {"INVALID_LOGIN_CREDENTIALS", "INVALID_LOGIN_CREDENTIALS", "INVALID_LOGIN_CREDENTIALS"},
           {"EMAIL_NOT_FOUND", "user-not-found", "EMAIL_NOT_FOUND"},
           {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", "requires-recent-login",
            "CREDENTIAL_TOO_OLD_LOGIN_AGAIN"},
           {"TOO_MANY_ATTEMPTS_TRY_LATER : Try again later", "too-many-requests",
            "Try again later"},
           {"WEAK_PASSWORD : Password should be at least 6 characters", "weak-password",
            "Password should be at least 6 characters"},
           {"FEDERATED_USER_ID_ALREADY_LINKED", "credential-already-in-use",
            "FEDERATED_USER_ID_ALREADY_LINKED"},
           {"TOKEN_EXPIRED", "user-token-expired", "TOKEN_EXPIRED"},
           {"SOMETHING_NEW", "internal-error", "SOMETHING_NEW"},
           {"", "internal-error", ""},
       }) {
    // The server string streamed into both checks names the row that failed.
    const auto error = AuthException::fromServerMessage(c.serverMessage);
    EXPECT_EQ(error.code(), c.code) << c.serverMessage;
    EXPECT_EQ(error.message(), c.message) << c.serverMessage;
  }
}

}  // namespace
}  // namespace meridale
