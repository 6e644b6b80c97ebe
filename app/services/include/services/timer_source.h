#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace meridale {

// A running one-shot timer; cancelling it keeps it from firing. Keep the handle while the timer
// should run: a source may stop a timer whose last handle is gone.
class TimerHandle {
 public:
  virtual ~TimerHandle() = default;
  virtual void cancel() = 0;
};

// Where the store's time-outs and windows come from: Qt's timers in the application, a hand-
// driven source in tests so that nothing waits on real time.
class TimerSource {
 public:
  virtual ~TimerSource() = default;
  virtual std::shared_ptr<TimerHandle> start(std::chrono::milliseconds delay,
                                             std::function<void()> onTimeout) = 0;

  // Completes after `delay`.
  QCoro::Task<void> delay(std::chrono::milliseconds delay);

  // Qt's timers, on the UI thread.
  static std::shared_ptr<TimerSource> qt();
};

// Timers that fire only when the test moves the time on.
class ManualTimerSource final : public TimerSource {
 public:
  std::shared_ptr<TimerHandle> start(std::chrono::milliseconds delay,
                                     std::function<void()> onTimeout) override;
  // Moves the time on by `step`, firing every timer that falls due, earliest first.
  void advance(std::chrono::milliseconds step);
  // Timers started and neither fired nor cancelled.
  int pendingCount() const;

 private:
  struct Entry;
  std::chrono::milliseconds now_{0};
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace meridale
