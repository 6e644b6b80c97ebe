#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace meridale {

// The user that crash reports carry.
struct CrashReportUser {
  std::string id;
  std::optional<std::string> email;

  friend bool operator==(const CrashReportUser&, const CrashReportUser&) = default;
};

class EventTrigger;

// The system services that the store calls: the usage-event counters and their triggers, the
// rating prompt, the crash-report user and the home-screen widgets.
class SystemServices {
 public:
  virtual ~SystemServices() = default;

  virtual void setCrashReportUser(const std::optional<CrashReportUser>& user) = 0;
  // The recorded count of an event, none when never recorded; throws
  // std::logic_error("EventsRecorder not initialized") without a recorder.
  virtual QCoro::Task<std::optional<int>> eventCount(std::string event) = 0;
  // Evaluates the triggers on every change of the usage-event counters and calls `callback`
  // when one of them holds.
  virtual void triggerOnEvents(std::vector<std::shared_ptr<EventTrigger>> triggers,
                               std::function<QCoro::Task<void>()> callback, std::string label) = 0;
  virtual QCoro::Task<void> showInAppRatingDialog() = 0;
  virtual QCoro::Task<void> updateHomeWidget(std::string debugLabel) = 0;
};

// A condition on the usage-event counters.
class EventTrigger {
 public:
  virtual ~EventTrigger() = default;
  virtual QCoro::Task<bool> shouldTrigger() = 0;
};

// Holds when the count of its event is a positive multiple of `minimumCount`.
class MinimumEventRecordedTrigger : public EventTrigger {
 public:
  MinimumEventRecordedTrigger(std::shared_ptr<SystemServices> services, std::string event,
                              int minimumCount, bool repeat, bool wasTriggered = false)
      : services_(std::move(services)),
        event_(std::move(event)),
        minimumCount_(minimumCount),
        repeat_(repeat),
        wasTriggered_(wasTriggered) {}

  const std::string& event() const { return event_; }
  int minimumCount() const { return minimumCount_; }
  bool repeat() const { return repeat_; }
  bool wasTriggered() const { return wasTriggered_; }

  virtual QCoro::Task<int> getCount();
  QCoro::Task<bool> shouldTrigger() override;

 protected:
  std::shared_ptr<SystemServices> services_;

 private:
  std::string event_;
  int minimumCount_;
  bool repeat_;
  bool wasTriggered_;
};

// The sliders of both kinds together: "event_slider_slid" and "event_other_slider_slid".
class MinimumSlidersSlidTrigger final : public MinimumEventRecordedTrigger {
 public:
  explicit MinimumSlidersSlidTrigger(std::shared_ptr<SystemServices> services)
      : MinimumEventRecordedTrigger(std::move(services), "", 8, true, false) {}
  QCoro::Task<int> getCount() override;
};

}  // namespace meridale
