#pragma once

#include <chrono>
#include <functional>

#include <QObject>

class QSocketNotifier;
class QTimer;

namespace meridale {

class AppLifecycle;

// Tells of every step of the wall clock: a manual change, a time-sync step, a resume from
// suspend. Linux wakes a realtime timer cancelled on a clock set at once, so nothing polls. Where
// that timer cannot be made, the wall clock is held against the monotonic clock once a second,
// only while the application is in sight.
// The process's one watcher is a child of the application named "wallClockStepWatcher".
class ClockStepWatcher : public QObject {
  Q_OBJECT

 public:
  ClockStepWatcher(std::function<void()> onStep, AppLifecycle* lifecycle,
                   QObject* parent = nullptr);
  ~ClockStepWatcher() override;

  // Whether the kernel's timer serves (else the once-a-second check).
  bool usesKernelTimer() const { return fd_ >= 0; }

  // What the kernel's wake does, for a step the kernel never saw: a test that moves the process's
  // own clock with a time-faking library calls it.
  Q_INVOKABLE void stepped();

 private:
  bool startKernelTimer();
  bool armKernelTimer();
  void kernelTimerReady();
  void startPolling(AppLifecycle* lifecycle);
  void poll();
  static std::chrono::milliseconds wallLessMonotonic();

  std::function<void()> onStep_;
  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  QTimer* poll_ = nullptr;
  std::chrono::milliseconds baseline_{0};
};

}  // namespace meridale
