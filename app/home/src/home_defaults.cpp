/*
 * Holds two replaceable process-wide functions, one giving the home page its data and one checking
 * the app version, with the app manager's store as the data source when none was set.
 */
#include "home/home_defaults.h"

#include <utility>

#include <services/app_manager_object.h>
#include <tazel_logger/tazel_logger.h>

namespace meridale {

namespace {
HomeDefaults::SourceFactory& factorySlot() {
  static HomeDefaults::SourceFactory factory;
  return factory;
}
std::function<void()>& versionCheckSlot() {
  static std::function<void()> check;
  return check;
}
}  // namespace

void HomeDefaults::setSource(SourceFactory factory) {
  factorySlot() = std::move(factory);
}

HomeStoreSource HomeDefaults::source() {
  if (factorySlot()) return factorySlot()();
  return HomeStoreSource::of(AppManagerObject::instance()->store(), nullptr);
}

void HomeDefaults::setVersionCheck(std::function<void()> check) {
  versionCheckSlot() = std::move(check);
}

void HomeDefaults::checkAppVersion(bool wasOnboardedAtLaunch) {
  if (!wasOnboardedAtLaunch) {
    TazelLogger::info("Onboarding run, skipping the app version check.");
    // A set check is not run on this path; without one, the other path does nothing either.
    return;
  }
  if (versionCheckSlot()) versionCheckSlot()();
}

}  // namespace meridale
