/*
 * Queues one-shot callbacks and drains them a frame at a time. Scheduling stores a callback under
 * a rising id and requests a frame, from the followed window while it is exposed or else from a
 * repeating timer; both routes end in runFrame(), which empties the queues. Delayed calls wait in
 * a map of their own and ask for no frame. A manual scheduler has no frame timer, so its requests
 * do nothing and the caller steps it. No locks are taken, so calls belong on the scheduler's own
 * thread.
 */
#include "frames/frame_scheduler.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <utility>

#include "tazel_logger/tazel_logger.h"

namespace meridale {

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t steadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

// Falls back to 60 Hz without a GUI application, without a screen or for a reported rate below 1,
// so the division never meets zero. The result is cut to whole microseconds: 60 Hz gives 16666.
FrameScheduler::Duration refreshInterval() {
  double hz = 60.0;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      if (screen->refreshRate() >= 1.0) hz = screen->refreshRate();
    }
  }
  return FrameScheduler::Duration(static_cast<std::int64_t>(1'000'000.0 / hz));
}

// A failing callback must not take the frame (or the event loop) down with it.
template <typename Call>
void guarded(Call&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    TazelLogger::error<FrameScheduler>("A frame callback failed",
                                       {.error = LogError::of(e), .method = "runFrame"});
  } catch (...) {
    TazelLogger::error<FrameScheduler>(
        "A frame callback failed",
        {.error = LogError::text("unknown error"), .method = "runFrame"});
  }
}

}  // namespace

FrameScheduler::FrameScheduler(QObject* parent)
    : QObject(parent), manual_(false), interval_(refreshInterval()), startNanos_(steadyNanos()) {
  frameTimer_ = new QTimer(this);
  frameTimer_->setTimerType(Qt::PreciseTimer);
  // QTimer counts whole milliseconds, so 16666 us is rounded to 17. The floor of 1 matters because
  // a zero interval would fire on every pass of the event loop.
  frameTimer_->setInterval(std::max<int>(
      1, static_cast<int>(std::chrono::round<std::chrono::milliseconds>(interval_).count())));
  connect(frameTimer_, &QTimer::timeout, this, [this] {
    runFrame();
    if (!hasScheduledFrame()) frameTimer_->stop();
    // The window may have come on screen meanwhile: hand over to its frames.
    else if (window_ != nullptr && window_->isExposed())
      requestFrame();
  });
}

FrameScheduler::FrameScheduler(Manual, QObject* parent)
    : QObject(parent), manual_(true), interval_(std::chrono::microseconds(16'667)) {}

FrameScheduler::~FrameScheduler() = default;

FrameScheduler& FrameScheduler::shared() {
  // Never deleted, so no destructor runs at exit, when the application object may already be gone.
  static FrameScheduler* scheduler = new FrameScheduler();
  return *scheduler;
}

FrameScheduler::Duration FrameScheduler::now() const {
  if (manual_) return manualNow_;
  return std::chrono::duration_cast<Duration>(
      std::chrono::nanoseconds(steadyNanos() - startNanos_));
}

FrameScheduler::CallbackId FrameScheduler::scheduleFrameCallback(FrameCallback callback) {
  // The three kinds of callback share one counter, so map order is scheduling order. Ids start at
  // 1, which leaves 0 free to mean "none", as Ticker uses it.
  const CallbackId id = nextId_++;
  frameCallbacks_.emplace(id, std::move(callback));
  requestFrame();
  return id;
}

void FrameScheduler::cancelFrameCallback(CallbackId id) {
  frameCallbacks_.erase(id);
  runningFrameCallbacks_.erase(id);
}

void FrameScheduler::addPostFrameCallback(std::function<void()> callback) {
  postFrameCallbacks_.emplace(nextId_++, std::move(callback));
  requestFrame();
}

FrameScheduler::CallbackId FrameScheduler::callAfter(Duration delay,
                                                     std::function<void()> callback) {
  const CallbackId id = nextId_++;
  Delayed entry{now() + std::max(delay, Duration::zero()), std::move(callback), nullptr};
  if (!manual_) {
    entry.timer = new QTimer(this);
    entry.timer->setSingleShot(true);
    entry.timer->setTimerType(Qt::PreciseTimer);
    connect(entry.timer, &QTimer::timeout, this, [this, id] { fireDelayed(id); });
    // Rounded up so that the timer is not set shorter than the delay: 1500 us becomes 2 ms.
    entry.timer->start(static_cast<int>(
        std::chrono::ceil<std::chrono::milliseconds>(std::max(delay, Duration::zero())).count()));
  }
  delayed_.emplace(id, std::move(entry));
  return id;
}

void FrameScheduler::cancelCall(CallbackId id) {
  auto it = delayed_.find(id);
  if (it == delayed_.end()) return;
  if (it->second.timer != nullptr) it->second.timer->deleteLater();
  delayed_.erase(it);
}

void FrameScheduler::fireDelayed(CallbackId id) {
  auto it = delayed_.find(id);
  if (it == delayed_.end()) return;
  auto callback = std::move(it->second.callback);
  // This may be the very timer whose timeout is being delivered, so its deletion is left to the
  // event loop. The entry goes before the callback runs, which may itself add or cancel calls.
  if (it->second.timer != nullptr) it->second.timer->deleteLater();
  delayed_.erase(it);
  guarded(callback);
}

void FrameScheduler::followWindow(QQuickWindow* window) {
  if (manual_) return;
  disconnect(windowFrames_);
  window_ = window;
  if (window_ != nullptr) {
    windowFrames_ =
        connect(window_, &QQuickWindow::afterAnimating, this, &FrameScheduler::windowFrame);
  }
  // Callbacks already waiting had asked the previous source for their frame, so the request is
  // repeated on the new one.
  if (hasScheduledFrame()) requestFrame();
}

QQuickWindow* FrameScheduler::followedWindow() const {
  return window_;
}

void FrameScheduler::windowFrame() {
  // The timer may still be running from before the window was exposed; stopped here, it does not
  // add frames of its own.
  if (frameTimer_ != nullptr) frameTimer_->stop();
  runFrame();
}

void FrameScheduler::requestFrame() {
  if (frameTimer_ == nullptr) return;
  if (window_ != nullptr && window_->isExposed()) {
    frameTimer_->stop();
    window_->update();
    return;
  }
  if (!frameTimer_->isActive()) frameTimer_->start();
}

void FrameScheduler::runFrame() {
  if (!hasScheduledFrame()) return;
  ++frameCount_;
  const Duration frameTime = now();
  // Callbacks added from here on belong to the next frame; cancelling one of this frame's
  // callbacks from an earlier one still keeps it from running.
  runningFrameCallbacks_ = std::exchange(frameCallbacks_, {});
  // Takes the front entry each round instead of iterating, because a callback may cancel others
  // and so erase from this map.
  while (!runningFrameCallbacks_.empty()) {
    auto it = runningFrameCallbacks_.begin();
    auto callback = std::move(it->second);
    runningFrameCallbacks_.erase(it);
    guarded([&] { callback(frameTime); });
  }
  // Swapped out only now, so a post-frame callback added by a frame callback still runs in this
  // frame, while one added by a post-frame callback waits for the next.
  auto post = std::exchange(postFrameCallbacks_, {});
  for (auto& [id, callback] : post) guarded(callback);
}

void FrameScheduler::advance(Duration step) {
  const Duration target = manualNow_ + std::max(step, Duration::zero());
  for (;;) {
    // Searched afresh each round, since the call just fired may have added or cancelled others.
    // Equal due times go to the lower id.
    auto next =
        std::min_element(delayed_.begin(), delayed_.end(),
                         [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
    if (next == delayed_.end() || next->second.due > target) break;
    if (manual_) manualNow_ = std::max(manualNow_, next->second.due);
    fireDelayed(next->first);
  }
  if (manual_) manualNow_ = target;
  runFrame();
}

void FrameScheduler::advanceFrames(Duration total) {
  Duration passed{0};
  while (passed < total) {
    // The last step is cut to what remains: 200 ms at 16667 us is eleven full steps and one of
    // 16663.
    const Duration step = std::min(interval_, total - passed);
    advance(step);
    passed += step;
  }
}

}  // namespace meridale
