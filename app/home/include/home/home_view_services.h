#pragma once

#include <functional>

#include "home/home_store.h"

namespace meridale {

// What the home page asks of the program.
struct HomeViewServices {
  // The data of a home visit: the signed-in user's store and the box "settings", as they are
  // when the visit starts.
  std::function<HomeStoreSource()> source;
  // The minimum-version check, run when the launch did not go through onboarding.
  std::function<void()> checkAppVersion;

  const char* missing() const {
    if (!source) return "source";
    if (!checkAppVersion) return "checkAppVersion";
    return nullptr;
  }
};

}  // namespace meridale
