#pragma once

#include <optional>
#include <string>

namespace meridale {

// Proof of identity to sign in with, link or re-authenticate: an e-mail and password, or the
// tokens an OAuth provider (Google, Apple) gave the program.
struct AuthCredential {
  std::string providerId;  // "password", "google.com", "apple.com"
  std::string email;
  std::string password;
  std::string idToken;
  std::string accessToken;
  std::string rawNonce;

  bool isPassword() const { return providerId == "password"; }
};

struct EmailAuthProvider {
  static constexpr const char* kProviderId = "password";
  static AuthCredential credential(std::string email, std::string password) {
    return AuthCredential{
        .providerId = kProviderId, .email = std::move(email), .password = std::move(password)};
  }
};

struct GoogleAuthProvider {
  static constexpr const char* kProviderId = "google.com";
  static AuthCredential credential(std::string idToken, std::string accessToken) {
    return AuthCredential{.providerId = kProviderId,
                          .idToken = std::move(idToken),
                          .accessToken = std::move(accessToken)};
  }
};

struct AppleAuthProvider {
  static constexpr const char* kProviderId = "apple.com";
  static AuthCredential credential(std::string idToken, std::string accessToken,
                                   std::string rawNonce = {}) {
    return AuthCredential{.providerId = kProviderId,
                          .idToken = std::move(idToken),
                          .accessToken = std::move(accessToken),
                          .rawNonce = std::move(rawNonce)};
  }
};

}  // namespace meridale
