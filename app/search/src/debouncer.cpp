#include "search/debouncer.h"

namespace meridale {

TimerDebouncer::TimerDebouncer(std::chrono::milliseconds delay) {
  timer_.setSingleShot(true);
  timer_.setInterval(delay);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    // The action may start a new request: take it out first.
    auto action = std::exchange(action_, {});
    if (action) action();
  });
}

void TimerDebouncer::run(std::function<void()> action) {
  action_ = std::move(action);
  timer_.start();
}

void TimerDebouncer::cancel() {
  timer_.stop();
  action_ = {};
}

}  // namespace meridale
