#pragma once

#include <functional>
#include <memory>

#include "ulvane_local_timezone/local_timezone_event.h"

namespace meridale {

// A listener of the watcher. Copies are the same listener; two listeners made separately are
// different even when they wrap equal code.
class LocalTimezoneListener {
 public:
  explicit LocalTimezoneListener(std::function<void(const LocalTimezoneEvent&)> onEvent)
      : onEvent_(std::make_shared<const std::function<void(const LocalTimezoneEvent&)>>(
            std::move(onEvent))) {}

  void operator()(const LocalTimezoneEvent& event) const { (*onEvent_)(event); }
  friend bool operator==(const LocalTimezoneListener& a, const LocalTimezoneListener& b) {
    return a.onEvent_ == b.onEvent_;
  }

 private:
  std::shared_ptr<const std::function<void(const LocalTimezoneEvent&)>> onEvent_;
};

// The one process-wide watcher of the computer's zone. While it has listeners it remembers the
// last zone read and reads again on every change signal and every return to the foreground;
// listeners hear of each difference.
class LocalTimezoneWatcher {
 public:
  LocalTimezoneWatcher() = delete;

  // Appends `listener` (the same one may be added twice) and starts watching if idle; the zone
  // read on starting sends no event. Errors of that read other than an unavailable zone
  // propagate, leaving the watcher idle.
  static void addListener(const LocalTimezoneListener& listener);
  // Removes the first entry equal to `listener`; stops watching when none is left.
  static void removeListener(const LocalTimezoneListener& listener);

  static bool isWatching();
};

}  // namespace meridale
