/*
 * Turns the zone reported by the device into a model the app can use, and applies that model to
 * the user when following is on. Reading and checking the zone ends in either a model or a failure
 * description. The system source forwards to the platform's timezone library, while callers may
 * supply another source.
 */
#include "services/device_timezone.h"

#include <core/time/world_map.h>
#include <local_timezone/local_timezone.h>
#include <tazel_logger/log_error.h>

namespace meridale {

namespace {

class SystemDeviceTimezoneSource final : public DeviceTimezoneSource {
 public:
  NamedLocalTimezone getTimeZone() override { return LocalTimezone::getTimeZone(); }
  void addListener(const LocalTimezoneListener& listener) override {
    LocalTimezoneWatcher::addListener(listener);
  }
  void removeListener(const LocalTimezoneListener& listener) override {
    LocalTimezoneWatcher::removeListener(listener);
  }
};

}  // namespace

// No stored exception means that the zone was read but is not one the app knows.
std::string DeviceTimezoneFailure::errorDescription() const {
  if (!error) return "The returned timezone cannot be used.";
  return LogError::of(error).message;
}

std::shared_ptr<DeviceTimezoneSource> DeviceTimezoneSource::system() {
  return std::make_shared<SystemDeviceTimezoneSource>();
}

// Exactly one of model and failure is set in the result. Whatever the source throws is caught and
// kept in the failure, so callers need no handler of their own.
DeviceTimezoneResolution resolveDeviceTimezoneWithDiagnostics(
    const std::function<NamedLocalTimezone()>& source) {
  try {
    const NamedLocalTimezone zone = source();
    auto model = timezoneModelFromDevice(zone);
    // The raw value is kept so that the log can show what the device reported.
    if (!model) return {nullptr, DeviceTimezoneFailure{zone.raw(), nullptr, std::nullopt}};
    return {std::move(model), std::nullopt};
  } catch (...) {
    return {nullptr, DeviceTimezoneFailure{std::nullopt, std::current_exception(),
                                           StackTrace::current().toString()}};
  }
}

std::shared_ptr<const TimezoneModel> timezoneModelFromDevice(const NamedLocalTimezone& zone) {
  // Only ids found in the world map are accepted; null tells the caller that the zone is
  // unsupported.
  if (!WorldMap::locations().contains(zone.id())) return nullptr;
  return std::make_shared<const TimezoneModel>(zone.id());
}

// Returns the user unchanged when following is off, nothing has been detected or the location
// already has the detected name. Otherwise it returns a changed copy, leaving the stored user as
// it was.
Entity effectiveUserForDeviceTimezone(const Entity& user, bool follow,
                                      const std::shared_ptr<const TimezoneModel>& detected) {
  if (!follow || !detected) return user;
  try {
    if (user.userLocation() && user.location()->name() == detected->location()->name()) {
      return user;
    }
  } catch (...) {
    // A stored location that does not resolve is shown in the detected zone.
  }
  Entity::Changes changes;
  changes.userLocation = detected;
  return user.copyWith(changes);
}

}  // namespace meridale
