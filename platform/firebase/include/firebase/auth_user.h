#pragma once

#include <records/json.h>

#include <optional>
#include <string>
#include <vector>

namespace meridale {

// One sign-in method linked to a user ("password", "google.com", "apple.com", ...).
struct UserInfo {
  std::string providerId;
  std::string uid;
  std::optional<std::string> email;
  std::optional<std::string> displayName;
  std::optional<std::string> photoUrl;

  Json toJson() const;
  static UserInfo fromJson(JsonView json);
  friend bool operator==(const UserInfo&, const UserInfo&) = default;
};

// The signed-in user as the authentication service reports it.
struct AuthUser {
  std::string uid;
  std::optional<std::string> email;
  bool emailVerified = false;
  bool isAnonymous = false;
  std::optional<std::string> displayName;
  std::optional<std::string> photoUrl;
  std::vector<UserInfo> providerData;

  Json toJson() const;
  static AuthUser fromJson(JsonView json);
  // The user of an "accounts:lookup" answer's entry.
  static AuthUser fromLookup(const Json& entry);
  friend bool operator==(const AuthUser&, const AuthUser&) = default;
};

// What a sign-in, sign-up, link or re-authentication yields.
struct UserCredential {
  AuthUser user;
  std::string providerId;  // "anonymous", "password", "google.com", ...
  bool isNewUser = false;
};

}  // namespace meridale
