/*
 * Runs callbacks when recorded events meet a condition. Registering adds a listener to the events
 * recorder; each notification then asks all triggers, and if at least one holds, the callback runs
 * after a delay of three seconds. Apart from that, a stored time limits the rating dialog to one
 * attempt in 15 days.
 */
#include "services_system/event_triggers.h"

#include <QLoggingCategory>

#include <services/detached_task.h>
#include <tazel_logger/tazel_logger.h>
#include <tazel_storage/tazel_storage.h>

#include <chrono>

#include "services_system/events_recorder.h"

Q_LOGGING_CATEGORY(lcRating, "meridale.rating", QtInfoMsg)

namespace meridale {
namespace {

constexpr std::chrono::milliseconds kTriggerDelay{3000};
constexpr std::int64_t kRatingIntervalMs = 15LL * 24 * 60 * 60 * 1000;
constexpr const char* kLastRatingKey = "last_rating_dialog_shown";

void print(const std::string& label, const char* line) {
  TazelLogger::info("[" + label + "] " + line);
}

// The parameters are taken by value because the coroutine is suspended during the delay and must
// own what it uses after the listener call has returned.
QCoro::Task<void> evaluate(std::vector<std::shared_ptr<EventTrigger>> triggers,
                           std::function<QCoro::Task<void>()> callback, std::string label,
                           std::shared_ptr<TimerSource> timers) {
  // All triggers answer at the same time; then we look at the answers.
  std::vector<QCoro::Task<bool>> answers;
  answers.reserve(triggers.size());
  for (const auto& trigger : triggers) answers.push_back(trigger->shouldTrigger());
  bool any = false;
  for (auto& answer : answers) {
    // Each answer is awaited even when an earlier one already holds, so no started check is
    // dropped halfway.
    const bool holds = co_await std::move(answer);
    any = any || holds;
  }
  if (!any) {
    print(label, "Trigger skipped! Conditions not met.");
    co_return;
  }
  print(label, "Callback triggered!");
  print(label, "Delaying trigger callback!");
  co_await timers->delay(kTriggerDelay);
  // The conditions are not asked again after the delay.
  co_await callback();
}

}  // namespace

std::function<void()> triggerOnEvents(std::vector<std::shared_ptr<EventTrigger>> triggers,
                                      std::function<QCoro::Task<void>()> callback,
                                      std::string label, std::shared_ptr<TimerSource> timers) {
  // The listener and the returned remover both hold alive, while the detached task gets only a
  // weak pointer to it. It expires when both holders are gone.
  auto alive = std::make_shared<bool>(true);
  const int id = EventsRecorder::instance().addListener([=] {
    detachTask(std::weak_ptr<bool>(alive), "triggerOnEvents " + label,
               evaluate(triggers, callback, label, timers));
  });
  print(label, "Trigger registered.");
  // The listener stays registered until this function is called; merely dropping the function
  // removes nothing. The recorder must still exist at the call.
  return [label, id, alive] {
    print(label, "Trigger removed.");
    EventsRecorder::instance().removeListener(id);
  };
}

void showInAppRatingDialog(const Clock& clock) {
  TazelStorage& storage = TazelStorage::instance();
  const std::int64_t now = clock.nowMillis();
  const auto last = storage.getInt(kLastRatingKey);
  // With no stored time the dialog counts as due. The comparison is strict, so it is due again at
  // exactly 1296000000 ms.
  if (last && now - *last < kRatingIntervalMs) {
    qCDebug(lcRating).noquote()
        << "[RATING] Rating dialog was shown less than 15 days ago. Skipping...";
    return;
  }
  // Stored before the outcome is known, so an attempt that ends in the skip below starts the 15
  // days as well.
  storage.setInt(kLastRatingKey, now);
  qCDebug(lcRating).noquote() << "[RATING] Showing rating dialog...";
  qCDebug(lcRating).noquote() << "[RATING] Unsupported platform. Skipping...";
}

}  // namespace meridale
