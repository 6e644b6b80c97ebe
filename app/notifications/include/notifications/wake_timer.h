#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

#include <records/clock.h>

class QSocketNotifier;

namespace meridale {

// Wakes the scheduler once at a wall-clock instant. It also wakes early when the wall clock is
// set, so the caller can aim again; after a suspend it wakes as soon as the instant has passed.
class WakeTimer {
 public:
  virtual ~WakeTimer() = default;
  // Replaces any earlier aim.
  virtual void aimAt(TimePoint due) = 0;
  virtual void disarm() = 0;
  virtual std::optional<TimePoint> aim() const = 0;

  // Called on the UI thread at each wake.
  std::function<void()> onWake;
};

// A timer on the realtime clock (Linux timerfd with an absolute time, cancelled when the clock
// is set): no polling, one wake per aim.
class RealtimeWakeTimer final : public QObject, public WakeTimer {
 public:
  explicit RealtimeWakeTimer(QObject* parent = nullptr);
  ~RealtimeWakeTimer() override;

  void aimAt(TimePoint due) override;
  void disarm() override;
  std::optional<TimePoint> aim() const override { return aim_; }

 private:
  void ready();

  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  std::optional<TimePoint> aim_;
};

// Wakes when told: tests move a fake clock and call fireIfDue().
class ManualWakeTimer final : public WakeTimer {
 public:
  explicit ManualWakeTimer(const Clock& clock) : clock_(clock) {}
  void aimAt(TimePoint due) override { aim_ = due; }
  void disarm() override { aim_.reset(); }
  std::optional<TimePoint> aim() const override { return aim_; }

  // Wakes when the aim has come; whether it did.
  bool fireIfDue();
  // A wall-clock change or resume: wakes whatever the aim.
  void wake();
  int wakes() const { return wakes_; }

 private:
  const Clock& clock_;
  std::optional<TimePoint> aim_;
  int wakes_ = 0;
};

}  // namespace meridale
