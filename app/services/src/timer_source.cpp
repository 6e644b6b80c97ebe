/*
 * Provides one-shot timers behind a common interface, driven either by Qt's event loop or by a
 * clock that moves only when advance is called. Both hand out a handle that can cancel the
 * callback, and delay builds an awaitable pause on top of whichever source is in use.
 */
#include "services/timer_source.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "services/completer.h"

namespace meridale {

namespace {

class QtTimerHandle final : public TimerHandle {
 public:
  QtTimerHandle(std::chrono::milliseconds delay, std::function<void()> onTimeout)
      : timer_(new QTimer) {
    timer_->setSingleShot(true);
    QObject::connect(timer_, &QTimer::timeout, timer_,
                     [callback = std::move(onTimeout)] { callback(); });
    timer_->start(delay);
  }
  // Dropping the last reference to the handle stops the timer, so a caller must keep the handle
  // for as long as it wants the callback.
  ~QtTimerHandle() override { cancel(); }
  void cancel() override {
    if (timer_) {
      timer_->stop();
      // Deferred deletion allows cancel to be called from within the timer's own callback, where
      // deleting the timer at once would destroy the running lambda.
      timer_->deleteLater();
      timer_ = nullptr;
    }
  }

 private:
  QPointer<QTimer> timer_;
};

class QtTimerSource final : public TimerSource {
 public:
  std::shared_ptr<TimerHandle> start(std::chrono::milliseconds delay,
                                     std::function<void()> onTimeout) override {
    return std::make_shared<QtTimerHandle>(delay, std::move(onTimeout));
  }
};

}  // namespace

QCoro::Task<void> TimerSource::delay(std::chrono::milliseconds delay) {
  Completer<void> done;
  // The handle stays in the coroutine frame across the await; a discarded Qt handle would cancel
  // the timer and the wait would not end.
  auto handle = start(delay, [done]() mutable { done.complete(); });
  co_await done.future();
}

std::shared_ptr<TimerSource> TimerSource::qt() {
  return std::make_shared<QtTimerSource>();
}

struct ManualTimerSource::Entry final : TimerHandle {
  std::chrono::milliseconds due{0};
  std::function<void()> onTimeout;
  bool live = true;
  // Only marks the entry; the next pass of advance removes it, and pendingCount already skips it.
  void cancel() override { live = false; }
};

std::shared_ptr<TimerHandle> ManualTimerSource::start(std::chrono::milliseconds delay,
                                                      std::function<void()> onTimeout) {
  auto entry = std::make_shared<Entry>();
  entry->due = now_ + delay;
  entry->onTimeout = std::move(onTimeout);
  entries_.push_back(entry);
  return entry;
}

// Runs due callbacks in time order, with the clock set to each one's due time. From 0, a step of
// 100 with timers at 30 and 80 runs them at 30 and 80 and ends at 100. A timer of 20 started by
// the first callback is due at 50 and runs in the same step. Equal due times run in starting
// order.
void ManualTimerSource::advance(std::chrono::milliseconds step) {
  const auto target = now_ + step;
  for (;;) {
    std::erase_if(entries_, [](const auto& e) { return !e->live; });
    auto next = std::min_element(entries_.begin(), entries_.end(),
                                 [](const auto& a, const auto& b) { return a->due < b->due; });
    if (next == entries_.end() || (*next)->due > target) break;
    auto entry = *next;
    // Taken out before its callback runs, because the callback may start timers and so change
    // entries_; the local pointer keeps the entry alive.
    entries_.erase(next);
    now_ = std::max(now_, entry->due);
    entry->live = false;
    entry->onTimeout();
  }
  now_ = target;
}

int ManualTimerSource::pendingCount() const {
  return static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->live; }));
}

}  // namespace meridale
