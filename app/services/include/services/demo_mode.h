#pragma once

#include <optional>
#include <string>

#include <core/model/account.h>
#include <core/model/entity.h>

namespace meridale {

// The hook that the store consults before its own data. It holds no demo data here. The store
// is given one; other services reach the process's own through instance().
class DemoMode {
 public:
  static DemoMode& instance() {
    static DemoMode mode;
    return mode;
  }
  std::optional<Entity> entityById(const std::string&) const { return std::nullopt; }
  bool ownsEntity(const std::string&) const { return false; }
  Account decorateOrNull(const Account& account) const { return account; }
  void setEnabled(bool) {}
};

}  // namespace meridale
