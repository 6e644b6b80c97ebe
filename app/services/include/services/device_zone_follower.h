#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include <tazel_logger/tazel_logger_mixin.h>

#include "services/app_manager_state.h"
#include "services/device_timezone.h"
#include "services/system_services.h"

namespace meridale {

class AppManager;
class Box;

// The store's part that follows the device's time zone while the user asks for it: it keeps
// the store's `useSystemTimezone`, `autoDetectedTimezone` and its failure current, watches the
// device for changes and refreshes the home widgets when the zone moves. Logs as the store.
// Made with std::make_shared; UI thread only.
class DeviceZoneFollower : public TazelLoggerMixin<AppManager>,
                           public std::enable_shared_from_this<DeviceZoneFollower> {
 public:
  DeviceZoneFollower(AppManagerState& state, std::shared_ptr<DeviceTimezoneSource> source,
                     Box* settings, std::shared_ptr<SystemServices> system);
  ~DeviceZoneFollower();
  DeviceZoneFollower(const DeviceZoneFollower&) = delete;
  DeviceZoneFollower& operator=(const DeviceZoneFollower&) = delete;

  // Reads the saved choice ("use_system_timezone" in "settings") and follows when it is on.
  void start();
  // Saves the choice and follows or stops; the home widgets are refreshed either way.
  QCoro::Task<void> setFollowing(bool value);
  // Stops watching and forgets what was detected.
  void stop();

 private:
  void resolveAndApply(std::optional<NamedLocalTimezone> zone = std::nullopt);
  void attach();
  void detach();
  void onChanged(const LocalTimezoneEvent& event);
  QCoro::Task<void> refreshHomeWidgets(const char* failure);

  AppManagerState& state_;
  std::shared_ptr<DeviceTimezoneSource> source_;
  Box* settings_;
  std::shared_ptr<SystemServices> system_;
  LocalTimezoneListener listener_;
  bool attached_ = false;
};

}  // namespace meridale
