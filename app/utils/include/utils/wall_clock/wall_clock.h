#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QMetaObject>
#include <QObject>

#include "core/time/time_zone.h"
#include "core/time/time_zone_location.h"
#include "frames/frame_scheduler.h"
#include "records/clock.h"
#include "utils/wall_clock/app_lifecycle.h"
#include "utils/wall_clock/wall_clock_mode.h"

namespace meridale {

class Ticker;
class WallClocks;

// What the wall clocks read and run on. The process uses the system clock, the device's zone,
// the shared frame scheduler and the application's lifecycle; tests inject their own.
struct WallClockEnvironment {
  const Clock* clock = nullptr;
  // The zone "local time" means; asked at every reading, so a zone change shows at once.
  std::function<std::shared_ptr<const TimeZoneLocation>()> location;
  FrameScheduler* scheduler = nullptr;
  AppLifecycle* lifecycle = nullptr;
  // Calls `onChange` after each change of the device's zone until the returned function is
  // called. Watched only while a clock is armed; none means the zone is taken as fixed.
  std::function<std::function<void()>(std::function<void()> onChange)> watchZone;
  // Calls `onStep` soon after each step of the wall clock (set by hand or by time sync, or a
  // resume from suspend) until the returned function is called. Watched only while a clock is
  // armed; none means a step shows at the next boundary only.
  std::function<std::function<void()>(std::function<void()> onStep)> watchClockSteps;
  // Calls `onChange` after newer zone rules came into use while the program runs (any place's
  // local time may have moved with them, so every listener is told) until the returned function
  // is called. Watched only while a clock is armed.
  std::function<std::function<void()>(std::function<void()> onChange)> watchZoneRules;
};

// The one tick source of every live time of one resolution: the local time cut down to the
// mode, and listeners told when it changes. It wakes only at the mode's boundaries (once a frame
// in millisecond mode), and only while it has listeners and the application is visible.
class WallClock : public QObject {
 public:
  using Listener = std::function<void()>;
  using ListenerId = std::uint64_t;

  ~WallClock() override;

  // The process's clock of that mode, made on first use and kept for the run.
  static WallClock& of(WallClockMode mode);
  // The current local time truncated to the mode, touching no clock.
  static ZonedDateTime nowAt(WallClockMode mode);
  // Tells every listener of the process's clocks now, even of an unchanged time: for when the
  // zone rules in use change, so every time shown is worked out again.
  static void refreshAll();

  // The first listener arms the clock: `value` is fresh at once, without a notification.
  ListenerId addListener(Listener listener);
  // The last one leaving disarms it: no timer, ticker or frame callback is left.
  void removeListener(ListenerId id);
  bool hasListeners() const { return !listeners_.empty(); }

  WallClockMode mode() const { return mode_; }
  const ZonedDateTime& value() const { return value_; }
  bool isArmed() const { return armed_; }
  bool isObservingLifecycle() const { return static_cast<bool>(lifecycleConnection_); }
  // A boundary timer is pending, or (millisecond mode) the ticker runs.
  bool isScheduled() const;
  // How many boundary timers have fired: each is one wake-up of the process.
  std::uint64_t timerExpiries() const { return timerExpiries_; }
  // How many times listeners were told without the time changing (see refreshAll).
  std::uint64_t refreshes() const { return refreshes_; }

  // "WallClock(minute, value: 2025-01-07 13:05:00.000 +01:00, scheduled: true)".
  std::string toString() const;

 private:
  friend class WallClocks;
  WallClock(WallClockMode mode, WallClocks& clocks);

  void arm();
  void disarm();
  void schedule();
  void unschedule();
  void onBoundary();
  void publishOnNextFrame();
  void publish(const ZonedDateTime& time);
  void handleLifecycleState(AppLifecycleState state);
  void reaim();
  void refresh();
  void tellListeners();
  bool applicationVisible() const;

  const WallClockMode mode_;
  WallClocks& clocks_;
  ZonedDateTime value_;
  std::optional<FrameScheduler::CallbackId> timer_;
  std::unique_ptr<Ticker> ticker_;
  std::optional<FrameScheduler::CallbackId> pendingFrame_;
  bool armed_ = false;
  QMetaObject::Connection lifecycleConnection_;
  ListenerId nextListenerId_ = 1;
  std::vector<std::pair<ListenerId, Listener>> listeners_;
  std::uint64_t timerExpiries_ = 0;
  std::uint64_t refreshes_ = 0;
};

// The wall clocks of one environment: at most one per mode, each made on first use and kept
// until the set goes. The process has one shared set.
class WallClocks {
 public:
  explicit WallClocks(WallClockEnvironment environment);
  ~WallClocks();
  WallClocks(const WallClocks&) = delete;
  WallClocks& operator=(const WallClocks&) = delete;

  static WallClocks& shared();

  WallClock& of(WallClockMode mode);
  // The current local time, and that time truncated to a mode.
  ZonedDateTime now() const;
  ZonedDateTime nowAt(WallClockMode mode) const;
  // Every armed clock of the set tells its listeners now (see WallClock::refreshAll).
  void refreshAll();

  const WallClockEnvironment& environment() const { return environment_; }

 private:
  friend class WallClock;
  void clockArmed();
  void clockDisarmed();

  WallClockEnvironment environment_;
  int armedClocks_ = 0;
  std::function<void()> stopWatchingZone_;
  std::function<void()> stopWatchingSteps_;
  std::function<void()> stopWatchingRules_;
  std::map<WallClockMode::Value, std::unique_ptr<WallClock>> instances_;
};

}  // namespace meridale
