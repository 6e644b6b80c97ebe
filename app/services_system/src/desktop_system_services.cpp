/*
 * Forwards system service calls to the parts that do the work: the crash report hook in the
 * options, the events recorder, the event triggers and the home widget service. The recorder must
 * be initialised before an event count or a trigger is asked for, because its instance() throws
 * otherwise.
 */
#include "services_system/desktop_system_services.h"

#include <limits>

#include "services_system/event_triggers.h"
#include "services_system/events_recorder.h"
#include "services_system/home_widget_service.h"

namespace meridale {

void DesktopSystemServices::setCrashReportUser(const std::optional<CrashReportUser>& user) {
  if (options_.crashReportUser) options_.crashReportUser(user);
}

QCoro::Task<std::optional<int>> DesktopSystemServices::eventCount(std::string event) {
  // A stored record that cannot be read throws DecodingError, which reaches whoever awaits this
  // task.
  const auto record = EventsRecorder::instance().getRecordFor(event);
  if (!record) co_return std::nullopt;
  // Stored counts have 64 bits. Clamping keeps the cast in range: with a 32-bit int, 3000000000
  // comes back as 2147483647.
  const auto count = std::clamp<std::int64_t>(record->count, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max());
  co_return static_cast<int>(count);
}

void DesktopSystemServices::triggerOnEvents(std::vector<std::shared_ptr<EventTrigger>> triggers,
                                            std::function<QCoro::Task<void>()> callback,
                                            std::string label) {
  // The rating listener stays for the life of the recorder.
  meridale::triggerOnEvents(std::move(triggers), std::move(callback), std::move(label),
                            options_.timers);
}

QCoro::Task<void> DesktopSystemServices::showInAppRatingDialog() {
  meridale::showInAppRatingDialog(*options_.clock);
  co_return;
}

QCoro::Task<void> DesktopSystemServices::updateHomeWidget(std::string debugLabel) {
  return HomeWidgetService::updateHomeWidget(std::move(debugLabel));
}

}  // namespace meridale
