#pragma once

#include <functional>
#include <optional>

#include <core/model/account.h>
#include <core/model/entity.h>

namespace meridale {

// What the share actions and the group passports ask of the program: whoever is signed in at
// the moment they read it.
struct ShareViewServices {
  std::function<std::optional<Entity>()> user;
  std::function<std::optional<Account>()> account;

  const char* missing() const {
    if (!user) return "user";
    if (!account) return "account";
    return nullptr;
  }
};

}  // namespace meridale
