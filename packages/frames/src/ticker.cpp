#include "frames/ticker.h"

#include <utility>

namespace meridale {

Ticker::Ticker(FrameScheduler& scheduler, std::function<void(Duration elapsed)> onTick)
    : scheduler_(scheduler), onTick_(std::move(onTick)) {}

Ticker::~Ticker() {
  stop();
}

void Ticker::start() {
  stop();
  active_ = true;
  hasStartTime_ = false;
  schedule();
}

void Ticker::stop() {
  active_ = false;
  if (pending_ != 0) scheduler_.cancelFrameCallback(pending_);
  pending_ = 0;
}

void Ticker::schedule() {
  pending_ = scheduler_.scheduleFrameCallback([this](Duration frameTime) { tick(frameTime); });
}

void Ticker::tick(Duration frameTime) {
  pending_ = 0;
  if (!active_) return;
  if (!hasStartTime_) {
    startTime_ = frameTime;
    hasStartTime_ = true;
  }
  // Ask for the next frame first, so a callback that stops the ticker cancels it.
  schedule();
  onTick_(frameTime - startTime_);
}

}  // namespace meridale
