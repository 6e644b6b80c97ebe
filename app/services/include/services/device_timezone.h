#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <core/location/timezone_model.h>
#include <core/model/entity.h>
#include <local_timezone/named_local_timezone.h>
#include <ulvane_local_timezone/local_timezone_watcher.h>

namespace meridale {

// Why the device's zone cannot be used.
struct DeviceTimezoneFailure {
  std::optional<std::string> systemValue;  // the raw zone when one was read but is unknown
  std::exception_ptr error;                // what reading the zone threw
  std::optional<std::string> stackTrace;

  std::string errorDescription() const;

  friend bool operator==(const DeviceTimezoneFailure& a, const DeviceTimezoneFailure& b) {
    return a.systemValue == b.systemValue && a.error == b.error && a.stackTrace == b.stackTrace;
  }
};

struct DeviceTimezoneResolution {
  std::shared_ptr<const TimezoneModel> model;
  std::optional<DeviceTimezoneFailure> failure;
};

// Where the device's zone comes from: the local time-zone library in the application.
class DeviceTimezoneSource {
 public:
  virtual ~DeviceTimezoneSource() = default;
  virtual NamedLocalTimezone getTimeZone() = 0;
  virtual void addListener(const LocalTimezoneListener& listener) = 0;
  virtual void removeListener(const LocalTimezoneListener& listener) = 0;

  static std::shared_ptr<DeviceTimezoneSource> system();
};

// Never throws.
DeviceTimezoneResolution resolveDeviceTimezoneWithDiagnostics(
    const std::function<NamedLocalTimezone()>& source);
// A zone model of the zone's canonical id when the loaded database knows it.
std::shared_ptr<const TimezoneModel> timezoneModelFromDevice(const NamedLocalTimezone& zone);
// The user as shown: in the detected zone while it is followed and differs from the stored one.
Entity effectiveUserForDeviceTimezone(const Entity& user, bool follow,
                                      const std::shared_ptr<const TimezoneModel>& detected);

}  // namespace meridale
