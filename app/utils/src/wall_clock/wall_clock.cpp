#include "utils/wall_clock/wall_clock.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include <QCoreApplication>
#include <QPointer>

#include "clock_step_watcher.h"
#include "core/time/world_map.h"
#include "core/time/zone_rules_watcher.h"
#include "frames/ticker.h"
#include "tazel_logger/tazel_logger.h"
#include "ulvane_local_timezone/local_timezone_watcher.h"

namespace meridale {
namespace {

bool sameTime(const ZonedDateTime& a, const ZonedDateTime& b) {
  return a.instant == b.instant && a.zone.offset == b.zone.offset;
}

std::string describe(const ZonedDateTime& time) {
  const LocalDateTime& l = time.local;
  const auto offsetMinutes = std::chrono::duration_cast<std::chrono::minutes>(time.zone.offset);
  const long long minutes = offsetMinutes.count();
  const long long magnitude = minutes < 0 ? -minutes : minutes;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d %c%02lld:%02lld", l.year,
                l.month, l.day, l.hour, l.minute, l.second, l.millisecond, minutes < 0 ? '-' : '+',
                magnitude / 60, magnitude % 60);
  return text;
}

// The device's zone through the process-wide watcher. A watcher that cannot start leaves the
// clocks on the zone they read at each tick, aimed as when armed.
std::function<void()> watchDeviceZone(std::function<void()> onChange) {
  const LocalTimezoneListener listener(
      [onChange = std::move(onChange)](const LocalTimezoneEvent&) { onChange(); });
  try {
    LocalTimezoneWatcher::addListener(listener);
  } catch (const std::exception& e) {
    LocalTimezoneWatcher::removeListener(listener);
    TazelLogger::warning<WallClock>(
        "The device's zone is not watched",
        {.data = Json{{"error", e.what()}}, .method = "watchDeviceZone"});
    return [] {};
  }
  return [listener] { LocalTimezoneWatcher::removeListener(listener); };
}

// Newer zone rules through the process-wide watcher of the system's zone folder (of the moment:
// tests point it elsewhere).
std::function<void()> watchZoneRules(std::function<void()> onChange) {
  ZoneRulesWatcher& rules = ZoneRulesWatcher::shared();
  rules.start();
  const ZoneRulesWatcher::ListenerId id =
      rules.addListener({.before = {}, .after = std::move(onChange)});
  return [id] { ZoneRulesWatcher::shared().removeListener(id); };
}

// The wall clock's steps through the kernel's timer (a polled check where it is missing).
std::function<void()> watchWallClockSteps(std::function<void()> onStep) {
  auto* watcher = new ClockStepWatcher(std::move(onStep), &AppLifecycle::shared(),
                                       QCoreApplication::instance());
  watcher->setObjectName(QStringLiteral("wallClockStepWatcher"));
  // The application may have gone first, taking its child along.
  return [watcher = QPointer<ClockStepWatcher>(watcher)] { delete watcher.data(); };
}

}  // namespace

WallClock::WallClock(WallClockMode mode, WallClocks& clocks)
    : mode_(mode), clocks_(clocks), value_(clocks.nowAt(mode)) {}

WallClock::~WallClock() {
  unschedule();
  if (lifecycleConnection_) QObject::disconnect(lifecycleConnection_);
}

WallClock& WallClock::of(WallClockMode mode) {
  return WallClocks::shared().of(mode);
}

ZonedDateTime WallClock::nowAt(WallClockMode mode) {
  return WallClocks::shared().nowAt(mode);
}

void WallClock::refreshAll() {
  WallClocks::shared().refreshAll();
}

WallClock::ListenerId WallClock::addListener(Listener listener) {
  const ListenerId id = nextListenerId_++;
  listeners_.emplace_back(id, std::move(listener));
  if (!armed_) arm();
  return id;
}

void WallClock::removeListener(ListenerId id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
  if (armed_ && listeners_.empty()) disarm();
}

bool WallClock::isScheduled() const {
  if (timer_) return true;
  if (ticker_) return ticker_->isActive();
  return false;
}

std::string WallClock::toString() const {
  return "WallClock(" + std::string(mode_.name()) + ", value: " + describe(value_) +
         ", scheduled: " + (isScheduled() ? "true" : "false") + ")";
}

bool WallClock::applicationVisible() const {
  const AppLifecycle* lifecycle = clocks_.environment().lifecycle;
  if (lifecycle == nullptr) return true;
  const AppLifecycleState state = lifecycle->state();
  return state == AppLifecycleState::resumed || state == AppLifecycleState::inactive;
}

void WallClock::arm() {
  armed_ = true;
  if (!lifecycleConnection_ && clocks_.environment().lifecycle != nullptr) {
    lifecycleConnection_ =
        QObject::connect(clocks_.environment().lifecycle, &AppLifecycle::stateChanged, this,
                         [this](AppLifecycleState state) { handleLifecycleState(state); });
  }
  clocks_.clockArmed();
  value_ = clocks_.nowAt(mode_);
  // A clock armed while the application is out of sight waits for it to come back.
  if (applicationVisible()) schedule();
}

void WallClock::disarm() {
  armed_ = false;
  unschedule();
  if (lifecycleConnection_) {
    QObject::disconnect(lifecycleConnection_);
    lifecycleConnection_ = {};
  }
  clocks_.clockDisarmed();
}

void WallClock::schedule() {
  FrameScheduler& scheduler = *clocks_.environment().scheduler;
  if (mode_ == WallClockMode::millisecond) {
    if (!ticker_) {
      ticker_ = std::make_unique<Ticker>(
          scheduler, [this](Ticker::Duration) { publish(clocks_.nowAt(mode_)); });
    }
    if (!ticker_->isActive()) ticker_->start();
    return;
  }
  if (timer_) scheduler.cancelCall(*timer_);
  const auto location = clocks_.environment().location();
  const ZonedDateTime now = location->at(clocks_.environment().clock->now());
  timer_ = scheduler.callAfter(mode_.untilNextBoundary(now, *location), [this] { onBoundary(); });
}

void WallClock::unschedule() {
  FrameScheduler* scheduler = clocks_.environment().scheduler;
  if (timer_) {
    scheduler->cancelCall(*timer_);
    timer_.reset();
  }
  // The ticker is kept for the clock's life; stopping is its mute.
  if (ticker_) ticker_->stop();
  if (pendingFrame_) {
    scheduler->cancelFrameCallback(*pendingFrame_);
    pendingFrame_.reset();
  }
}

void WallClock::onBoundary() {
  timer_.reset();
  ++timerExpiries_;
  publishOnNextFrame();
  // The next wait counts from when this timer really fired.
  schedule();
}

void WallClock::publishOnNextFrame() {
  if (pendingFrame_) return;
  pendingFrame_ =
      clocks_.environment().scheduler->scheduleFrameCallback([this](FrameScheduler::Duration) {
        pendingFrame_.reset();
        // Read when the frame begins: a timer a little early still publishes the new value.
        publish(clocks_.nowAt(mode_));
      });
}

void WallClock::publish(const ZonedDateTime& time) {
  if (sameTime(time, value_)) return;
  value_ = time;
  tellListeners();
}

void WallClock::tellListeners() {
  // A listener may remove itself or others while being told; each is called at most once.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    const bool stillListening = std::any_of(listeners_.begin(), listeners_.end(),
                                            [id = id](const auto& e) { return e.first == id; });
    if (!stillListening) continue;
    try {
      listener();
    } catch (const std::exception& e) {
      TazelLogger::error<WallClock>("A wall-clock listener failed",
                                    {.error = LogError::of(e), .method = "publish"});
    }
  }
}

void WallClock::handleLifecycleState(AppLifecycleState state) {
  if (!armed_) return;
  switch (state) {
    case AppLifecycleState::resumed:
      publishOnNextFrame();
      schedule();
      break;
    case AppLifecycleState::inactive:
      break;
    case AppLifecycleState::hidden:
    case AppLifecycleState::paused:
    case AppLifecycleState::detached:
      unschedule();
      break;
  }
}

// The boundary pending was found in the old zone or before the wall clock stepped (an hour
// clock may be off by hours, a minute clock would keep the old time until its timer fires):
// aim again, and show the time now in force on the next frame.
void WallClock::reaim() {
  if (!armed_ || !applicationVisible()) return;
  publishOnNextFrame();
  if (mode_ != WallClockMode::millisecond) schedule();
}

// Out of sight too: a clock coming back publishes only a changed time, and what its listeners
// show was worked out under the old rules.
void WallClock::refresh() {
  if (!armed_) return;
  value_ = clocks_.nowAt(mode_);
  ++refreshes_;
  if (applicationVisible() && mode_ != WallClockMode::millisecond) schedule();
  tellListeners();
}

WallClocks::WallClocks(WallClockEnvironment environment) : environment_(std::move(environment)) {
  if (environment_.clock == nullptr) environment_.clock = &Clock::system();
  if (!environment_.location) environment_.location = [] { return WorldMap::localLocation(); };
  if (environment_.scheduler == nullptr) environment_.scheduler = &FrameScheduler::shared();
}

WallClocks::~WallClocks() {
  if (stopWatchingZone_) stopWatchingZone_();
  if (stopWatchingSteps_) stopWatchingSteps_();
  if (stopWatchingRules_) stopWatchingRules_();
}

void WallClocks::clockArmed() {
  if (armedClocks_++ > 0) return;
  const auto reaimAll = [this] {
    for (auto& [mode, clock] : instances_) clock->reaim();
  };
  if (environment_.watchZone) stopWatchingZone_ = environment_.watchZone(reaimAll);
  if (environment_.watchClockSteps) stopWatchingSteps_ = environment_.watchClockSteps(reaimAll);
  if (environment_.watchZoneRules)
    stopWatchingRules_ = environment_.watchZoneRules([this] { refreshAll(); });
}

void WallClocks::clockDisarmed() {
  if (--armedClocks_ > 0) return;
  for (auto* watch : {&stopWatchingZone_, &stopWatchingSteps_, &stopWatchingRules_}) {
    if (!*watch) continue;
    auto stop = std::move(*watch);
    *watch = nullptr;
    stop();
  }
}

void WallClocks::refreshAll() {
  for (auto& [mode, clock] : instances_) clock->refresh();
}

WallClocks& WallClocks::shared() {
  static WallClocks* clocks = new WallClocks(WallClockEnvironment{
      &Clock::system(), [] { return WorldMap::localLocation(); }, &FrameScheduler::shared(),
      &AppLifecycle::shared(), watchDeviceZone, watchWallClockSteps, watchZoneRules});
  return *clocks;
}

WallClock& WallClocks::of(WallClockMode mode) {
  auto& slot = instances_[mode];
  if (!slot) slot.reset(new WallClock(mode, *this));
  return *slot;
}

ZonedDateTime WallClocks::now() const {
  return environment_.location()->at(environment_.clock->now());
}

ZonedDateTime WallClocks::nowAt(WallClockMode mode) const {
  const auto location = environment_.location();
  return mode.truncate(location->at(environment_.clock->now()), *location);
}

}  // namespace meridale
