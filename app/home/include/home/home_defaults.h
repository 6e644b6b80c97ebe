#pragma once

#include <functional>

#include "home/home_store.h"

namespace meridale {

// What home visits take from the program: the source of their data (the signed-in user's store
// and the box "settings") and the minimum-version check.
struct HomeDefaults {
  using SourceFactory = std::function<HomeStoreSource()>;
  static void setSource(SourceFactory factory);
  // None: the signed-in user's store of AppManagerObject, without the settings box.
  static HomeStoreSource source();

  static void setVersionCheck(std::function<void()> check);
  // Runs the check when the launch did not go through onboarding; otherwise logs that it skips.
  static void checkAppVersion(bool wasOnboardedAtLaunch);
};

}  // namespace meridale
