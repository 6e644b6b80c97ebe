#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <records/clock.h>
#include <services/system_services.h>
#include <services/timer_source.h>

namespace meridale {

// The system services the store calls, over the usage-event counters, the rating prompt and the
// home-panel hooks of this desktop.
class DesktopSystemServices final : public SystemServices {
 public:
  struct Options {
    std::shared_ptr<TimerSource> timers = TimerSource::qt();
    const Clock* clock = &Clock::system();
    // Where the crash-report user goes; none: nowhere.
    std::function<void(const std::optional<CrashReportUser>&)> crashReportUser;
  };

  DesktopSystemServices() : DesktopSystemServices(Options{}) {}
  explicit DesktopSystemServices(Options options) : options_(std::move(options)) {}

  void setCrashReportUser(const std::optional<CrashReportUser>& user) override;
  QCoro::Task<std::optional<int>> eventCount(std::string event) override;
  void triggerOnEvents(std::vector<std::shared_ptr<EventTrigger>> triggers,
                       std::function<QCoro::Task<void>()> callback, std::string label) override;
  QCoro::Task<void> showInAppRatingDialog() override;
  QCoro::Task<void> updateHomeWidget(std::string debugLabel) override;

 private:
  Options options_;
};

}  // namespace meridale
