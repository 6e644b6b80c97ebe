#pragma once

#include <functional>

#include "frames/frame_scheduler.h"

namespace meridale {

// Calls its callback once per frame while active, with the time elapsed since the first frame
// after start() (so the first tick sees zero). Stopping or destroying it cancels the pending frame.
class Ticker {
 public:
  using Duration = FrameScheduler::Duration;

  Ticker(FrameScheduler& scheduler, std::function<void(Duration elapsed)> onTick);
  ~Ticker();

  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

  void start();
  void stop();
  bool isActive() const { return active_; }
  FrameScheduler& scheduler() const { return scheduler_; }

 private:
  void schedule();
  void tick(Duration frameTime);

  FrameScheduler& scheduler_;
  std::function<void(Duration)> onTick_;
  bool active_ = false;
  bool hasStartTime_ = false;
  Duration startTime_{0};
  FrameScheduler::CallbackId pending_ = 0;
};

}  // namespace meridale
