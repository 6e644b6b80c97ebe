/*
 * Moves a value between 0 and 1 with the frames of a ticker and reports its changes and the end of
 * a run. Setting a value or starting a run goes through stop() first, which drops the old end
 * callback and raises run_. tick() compares that number to notice that a value callback has begun
 * something new.
 */
#include "tazel_effects/animation_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace meridale {

AnimationController::AnimationController(FrameScheduler& scheduler, Duration duration,
                                         double initialValue, std::function<void()> onValueChanged)
    : ticker_(scheduler, [this](Duration elapsed) { tick(elapsed); }),
      duration_(duration),
      value_(std::clamp(initialValue, 0.0, 1.0)),
      status_(value_ == 1.0 ? AnimationStatus::completed : AnimationStatus::dismissed),
      onValueChanged_(std::move(onValueChanged)) {}

void AnimationController::setValue(double value) {
  stop();
  value = std::clamp(value, 0.0, 1.0);
  status_ = value == 1.0 ? AnimationStatus::completed : AnimationStatus::dismissed;
  setValueInternal(value);
}

void AnimationController::forward(double from, std::function<void()> onEnd) {
  stop();
  setValueInternal(std::clamp(from, 0.0, 1.0));
  status_ = AnimationStatus::forward;
  runTo(1.0, std::move(onEnd));
}

void AnimationController::reverse(std::function<void()> onEnd) {
  stop();
  status_ = AnimationStatus::reverse;
  runTo(0.0, std::move(onEnd));
}

void AnimationController::stop() {
  ticker_.stop();
  onEnd_ = nullptr;
  ++run_;
}

void AnimationController::runTo(double target, std::function<void()> onEnd) {
  runFrom_ = value_;
  runTarget_ = target;
  // The time shrinks with the distance: at 300 ms for the full range, going from 0.4 to 0 takes
  // 120 ms.
  runDuration_ = std::chrono::duration_cast<Duration>(duration_ * std::abs(target - value_));
  onEnd_ = std::move(onEnd);
  // Even a run of no length ends on a frame, never within the call that started it, so a run
  // that repeats for ever can't recurse.
  ticker_.start();
}

void AnimationController::tick(Duration elapsed) {
  const std::uint64_t run = run_;
  // True at once for a run of no length, which also keeps the division below from dividing by
  // zero.
  const bool done = elapsed >= runDuration_;
  const double t =
      done ? 1.0
           : std::chrono::duration<double>(elapsed) / std::chrono::duration<double>(runDuration_);
  if (done) {
    // Stopped before the value goes out, so that a callback can start a new run without having it
    // stopped here.
    ticker_.stop();
    status_ = runTarget_ == 1.0 ? AnimationStatus::completed : AnimationStatus::dismissed;
  }
  setValueInternal(done ? runTarget_ : runFrom_ + (runTarget_ - runFrom_) * t);
  if (done && run == run_ && onEnd_) {
    // Taken out first, because the callback may start a run that stores its own onEnd_.
    auto onEnd = std::exchange(onEnd_, nullptr);
    onEnd();
  }
}

void AnimationController::setValueInternal(double value) {
  if (value == value_) return;
  value_ = value;
  if (onValueChanged_) onValueChanged_();
}

}  // namespace meridale
