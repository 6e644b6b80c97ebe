#include "ulvane_local_timezone/local_timezone_watcher.h"

#include <QGuiApplication>
#include <QObject>

#include <algorithm>
#include <optional>
#include <vector>

#include <local_timezone/local_timezone.h>

#include "ulvane_local_timezone/global_error_handler.h"
#include "ulvane_local_timezone/timezone_signals.h"

namespace meridale {

namespace {

constexpr const char* kLibrary = "ulvane_local_timezone";

struct WatcherState {
  std::vector<LocalTimezoneListener> listeners;
  // The last known zone; none before the first read and while unavailable.
  std::optional<NamedLocalTimezone> lastKnown;
  bool started = false;
  Subscription subscription;
  QMetaObject::Connection lifecycle;
};

WatcherState& state() {
  // Never destroyed: it may hold Qt connections, which must not outlive the application object.
  static auto* instance = new WatcherState();
  return *instance;
}

LocalTimezoneEvent read() {
  try {
    return LocalTimezoneChanged(LocalTimezone::getTimeZone());
  } catch (const LocalTimezoneUnavailableException& e) {
    return LocalTimezoneUnavailable(std::make_shared<const LocalTimezoneUnavailableException>(e));
  }
}

std::optional<NamedLocalTimezone> zoneOf(const LocalTimezoneEvent& event) {
  if (const auto* changed = std::get_if<LocalTimezoneChanged>(&event)) return changed->zone();
  return std::nullopt;
}

void dispatch(const LocalTimezoneEvent& event) {
  // A copy: listeners added or removed meanwhile count from the next check.
  const auto listeners = state().listeners;
  for (const auto& listener : listeners) {
    try {
      listener(event);
    } catch (...) {
      GlobalErrorHandler::report(
          {std::current_exception(), StackTrace::current(), kLibrary,
           "while notifying a local timezone listener of " + toString(event)});
    }
  }
}

void check() {
  // Whatever was kept of the last read goes first, so that listeners read the zone afresh.
  LocalTimezone::zoneMayHaveChanged();
  const LocalTimezoneEvent event = read();
  auto zone = zoneOf(event);
  if (zone == state().lastKnown) return;
  state().lastKnown = std::move(zone);
  dispatch(event);
}

// Signals and the lifecycle arrive from the event loop, where nothing may throw.
void checkFromEventLoop() {
  try {
    check();
  } catch (...) {
    GlobalErrorHandler::report({std::current_exception(), StackTrace::current(), kLibrary,
                                "while checking the local timezone"});
  }
}

void start() {
  WatcherState& s = state();
  if (s.started) return;
  // The application object stands in for the toolkit binding and is made by the program.
  s.lastKnown = zoneOf(read());
  s.started = true;
  if (auto* app = qGuiApp) {
    s.lifecycle = QObject::connect(app, &QGuiApplication::applicationStateChanged, app,
                                   [](Qt::ApplicationState appState) {
                                     if (appState == Qt::ApplicationActive) checkFromEventLoop();
                                   });
  }
  s.subscription = timezoneSignals().listen(checkFromEventLoop);
  // From now on every change is noticed: readers may keep what they read.
  LocalTimezone::setWatched(true);
}

void stop() {
  WatcherState& s = state();
  s.started = false;
  LocalTimezone::setWatched(false);
  s.subscription.cancel();
  if (s.lifecycle) QObject::disconnect(s.lifecycle);
  s.lifecycle = {};
  s.lastKnown.reset();
}

void stopIfIdle() {
  if (state().listeners.empty()) stop();
}

}  // namespace

void LocalTimezoneWatcher::addListener(const LocalTimezoneListener& listener) {
  state().listeners.push_back(listener);
  start();
}

void LocalTimezoneWatcher::removeListener(const LocalTimezoneListener& listener) {
  auto& listeners = state().listeners;
  if (auto found = std::find(listeners.begin(), listeners.end(), listener);
      found != listeners.end())
    listeners.erase(found);
  stopIfIdle();
}

bool LocalTimezoneWatcher::isWatching() {
  return state().started;
}

}  // namespace meridale
