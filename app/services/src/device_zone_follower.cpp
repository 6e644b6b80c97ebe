/*
 * Keeps the detected timezone in the state in step with the device while the user has chosen to
 * follow it. start restores the saved choice, setFollowing changes it, and both read the zone once
 * before listening for changes. Each reading ends in resolveAndApply, which records either a new
 * zone or a failure. Changes to the zone or the setting also trigger a refresh of the home
 * widgets.
 */
#include "services/device_zone_follower.h"

#include <box_store/box.h>
#include <state/action.h>

#include "services/app_manager.h"
#include "services/detached_task.h"

namespace meridale {

namespace {

Json orNull(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

}  // namespace

DeviceZoneFollower::DeviceZoneFollower(AppManagerState& state,
                                       std::shared_ptr<DeviceTimezoneSource> source, Box* settings,
                                       std::shared_ptr<SystemServices> system)
    : state_(state),
      source_(std::move(source)),
      settings_(settings),
      system_(std::move(system)),
      listener_([](const LocalTimezoneEvent&) {}) {
  // The watcher is process-wide: stop and the destructor detach this listener before it goes.
  listener_ = LocalTimezoneListener([this](const LocalTimezoneEvent& event) { onChanged(event); });
}

DeviceZoneFollower::~DeviceZoneFollower() {
  detach();
}

void DeviceZoneFollower::start() {
  // Without a settings box or a saved value, following is off.
  const bool follow = settings_ && settings_->getBool("use_system_timezone", false);
  state_.useSystemTimezone.set(follow);
  if (follow) {
    // Reading first gives the state a zone straight away; the listener only reports later changes.
    resolveAndApply();
    attach();
  }
}

// Detaches before clearing, so that the cleared values are not filled in again by an event from
// the watcher. The follow setting itself is left alone.
void DeviceZoneFollower::stop() {
  detach();
  ActionScope scope;
  state_.autoDetectedTimezone.set(nullptr);
  state_.autoDetectedTimezoneFailure.set(std::nullopt);
}

// Saves the choice and updates the state first, then starts or stops following, so the widget
// refresh at the end runs against the new state.
QCoro::Task<void> DeviceZoneFollower::setFollowing(bool value) {
  const std::weak_ptr<DeviceZoneFollower> guard = weak_from_this();
  if (settings_) settings_->put("use_system_timezone", value);
  state_.useSystemTimezone.set(value);
  if (value) {
    resolveAndApply();
    attach();
  } else {
    stop();
  }
  auto refreshing =
      refreshHomeWidgets("Failed to refresh home widgets after changing Auto Detect.");
  co_await std::move(refreshing);
}

// A zone delivered with an event is used as it is; without one the source is asked.
void DeviceZoneFollower::resolveAndApply(std::optional<NamedLocalTimezone> zone) {
  // This local copy keeps the source alive for the duration of the call.
  auto source = source_;
  const auto resolution = resolveDeviceTimezoneWithDiagnostics([&]() -> NamedLocalTimezone {
    if (zone) return *zone;
    return source->getTimeZone();
  });
  ActionScope scope;
  if (!resolution.failure) {
    const auto& current = state_.autoDetectedTimezone.value();
    // Compares the models by value, not by pointer. Each reading creates a new model, so a pointer
    // comparison would report a change even when the zone is the same.
    if (!current || !(*current == *resolution.model)) {
      state_.autoDetectedTimezone.set(resolution.model);
    }
    state_.autoDetectedTimezoneFailure.set(std::nullopt);
    return;
  }
  // Only the failure is recorded. A zone detected earlier stays in place, so after Europe/Paris
  // and then a failed reading the state holds both Paris and the failure.
  state_.autoDetectedTimezoneFailure.set(resolution.failure);
  logWarning("The device timezone is unavailable or unsupported.",
             Json{{"systemValue", orNull(resolution.failure->systemValue)},
                  {"error", resolution.failure->errorDescription()},
                  {"stackTrace", orNull(resolution.failure->stackTrace)}});
}

void DeviceZoneFollower::attach() {
  if (attached_) return;
  try {
    source_->addListener(listener_);
    // Set only once the listener has been added, so that a failed attempt can be repeated by a
    // later call and detach has nothing to undo.
    attached_ = true;
  } catch (const std::exception& e) {
    logError("Could not watch the device timezone", LogError::of(e), StackTrace::current());
  }
}

void DeviceZoneFollower::detach() {
  if (!attached_) return;
  source_->removeListener(listener_);
  attached_ = false;
}

void DeviceZoneFollower::onChanged(const LocalTimezoneEvent& event) {
  if (const auto* changed = std::get_if<LocalTimezoneChanged>(&event)) {
    resolveAndApply(changed->zone());
    // This handler cannot await, so the refresh runs as a detached task.
    detachTask(weak_from_this(), "_refreshHomeWidgetsForTimezone",
               refreshHomeWidgets("Failed to refresh home widgets after a timezone change."));
    return;
  }
  // Here too the last detected zone is kept, and only the failure is replaced.
  const auto& unavailable = std::get<LocalTimezoneUnavailable>(event);
  state_.autoDetectedTimezoneFailure.set(
      DeviceTimezoneFailure{std::nullopt, std::make_exception_ptr(unavailable.exception()),
                            StackTrace::current().toString()});
  logWarning("The device timezone became unavailable.",
             Json{{"exception", unavailable.exception().toString()}});
}

// A failed refresh is logged and goes no further, so it does not make the change of setting or
// zone fail.
QCoro::Task<void> DeviceZoneFollower::refreshHomeWidgets(const char* failure) {
  const std::weak_ptr<DeviceZoneFollower> guard = weak_from_this();
  if (!system_) co_return;
  try {
    auto refreshing = system_->updateHomeWidget("System timezone changed");
    co_await std::move(refreshing);
  } catch (const std::exception& e) {
    // The follower may have been destroyed during the wait, so this is checked before anything
    // else is used.
    if (guard.expired()) co_return;
    logError(failure, LogError::of(e), StackTrace::current());
  }
}

}  // namespace meridale
