#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <records/clock.h>
#include <services/system_services.h>
#include <services/timer_source.h>

namespace meridale {

// Evaluates all `triggers` on every change of the usage-event counters; when one holds, runs
// `callback` 3 s later. Lines go to standard output prefixed "[label] ". Attaches to
// EventsRecorder::instance() (throws when there is none); the returned function detaches.
std::function<void()> triggerOnEvents(std::vector<std::shared_ptr<EventTrigger>> triggers,
                                      std::function<QCoro::Task<void>()> callback,
                                      std::string label,
                                      std::shared_ptr<TimerSource> timers = TimerSource::qt());

// The rating prompt, at most once per 15 days. The desktop has no store review prompt, so after
// the throttle it only notes the time and says so in the developer log ("meridale.rating").
// Throws the storage's not-initialised error without TazelStorage.
void showInAppRatingDialog(const Clock& clock = Clock::system());

}  // namespace meridale
