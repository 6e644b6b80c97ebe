#pragma once

#include <functional>
#include <string>
#include <vector>

#include "account/account_deletion.h"

namespace meridale {

class FirebaseAuth;

// What the program hands the account views: the authentication client, the configured sign-in
// providers and the deletion's steps (all but the re-authentication, which the views answer).
// The program sets them after making the clients and clears them before they go.
class AccountServices {
 public:
  AccountServices() = delete;

  using DeletionSteps = std::function<AccountDeletion::Steps()>;
  static void set(FirebaseAuth* auth, std::vector<std::string> configuredProviders,
                  DeletionSteps deletionSteps);
  static void clear() { set(nullptr, {}, {}); }

  static FirebaseAuth* auth();
  static const std::vector<std::string>& configuredProviders();
  static const DeletionSteps& deletionSteps();
  // Called after every set (the views' context follows the client).
  static void onChanged(std::function<void()> listener);
};

}  // namespace meridale
