#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QWidget>

#include "utils/wall_clock/wall_clock.h"

namespace meridale {

// Gives a widget a live time: while the widget is shown and its clock enabled, it listens to the
// wall clock of its mode and repaints when the value changes. A hidden widget (an off-stage page,
// a collapsed panel) does not listen. Derive from QWidget (or a subclass) first, then from this.
class WallClockStateMixin {
 public:
  explicit WallClockStateMixin(QWidget* host, WallClocks& clocks = WallClocks::shared());
  virtual ~WallClockStateMixin();
  WallClockStateMixin(const WallClockStateMixin&) = delete;
  WallClockStateMixin& operator=(const WallClockStateMixin&) = delete;

  // The time to show: the attached clock's value as last taken.
  const ZonedDateTime& wallClockTime() const;
  // The clock listened to now, or nullptr.
  const WallClock* attachedWallClock() const { return attached_; }

  // For hosts whose mode or enabled flag follow something other than their own settings: takes
  // the current values, and repaints when the shown time changed.
  void refreshWallClock();

 protected:
  virtual WallClockMode wallClockMode() const { return WallClockMode::minute; }
  virtual bool wallClockEnabled() const { return true; }
  // The host's rebuild: by default a repaint.
  virtual void wallClockTimeChanged();
  // Hosts call this when their own configuration changes (mode or enabled flag).
  void syncWallClock() { sync(); }

  QWidget* wallClockHost() const { return host_; }

 private:
  class VisibilityWatcher;

  void sync();
  void detach();
  void onTick();
  void setTickerModeOff(bool off);

  QWidget* host_;
  WallClocks& clocks_;
  mutable std::optional<ZonedDateTime> currentTime_;
  WallClock* attached_ = nullptr;
  WallClock::ListenerId listenerId_ = 0;
  std::uint64_t seenRefreshes_ = 0;
  bool tickerModeOff_;
  std::unique_ptr<VisibilityWatcher> watcher_;
};

}  // namespace meridale
