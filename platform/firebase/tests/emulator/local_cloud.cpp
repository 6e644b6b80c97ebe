/*
 * Starts one pair of emulators for the whole program through GoogleTest's global environment
 * hooks. The reference at namespace scope calls instance() during static initialisation, and the
 * local static there keeps it to a single registration.
 */
#include "local_cloud.h"

#include <QCoreApplication>

namespace meridale::testing {

LocalCloud& LocalCloud::instance() {
  // Owned by GoogleTest once registered.
  static LocalCloud* cloud =
      static_cast<LocalCloud*>(::testing::AddGlobalTestEnvironment(new LocalCloud()));
  return *cloud;
}

void LocalCloud::SetUp() {
  try {
    auth.start();
    storage.start();
  } catch (const std::exception& error) {
    FAIL() << error.what();
  }
}

void LocalCloud::TearDown() {
  storage.stop();
  auth.stop();
}

std::string uniqueEmail() {
  // The process id separates programs running side by side, the atomic counter the calls within
  // one.
  static std::atomic<int> counter{0};
  return "user" + std::to_string(QCoreApplication::applicationPid()) + "-" +
         std::to_string(++counter) + "@example.com";
}

namespace {
// Registers the environment before RUN_ALL_TESTS.
[[maybe_unused]] const LocalCloud& registered = LocalCloud::instance();
}  // namespace

}  // namespace meridale::testing
