#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QQuickWindow;
class QTimer;

namespace meridale {

// Hands out animation frames on the UI thread. Frame callbacks run once, at the next frame, with
// the frame's time stamp; post-frame callbacks run right after the frame callbacks of that frame.
// Frames are asked for only while callbacks wait for one, so an idle application does no
// periodic work.
//
// Following a Qt Quick window, a frame is that window's frame: asking for one schedules the
// window's next frame, and the callbacks run right after Qt Quick has advanced its own
// animations for it, so both move on the same frames and the changes they make are drawn
// together. While the window is not on screen (or without a window) a timer at the display's
// refresh stands in.
//
// A manual scheduler has no timer: its clock stands still until advance() moves it, which is how
// tests step animations frame by frame without waiting on real time.
class FrameScheduler : public QObject {
 public:
  using Duration = std::chrono::microseconds;
  using CallbackId = std::uint64_t;
  using FrameCallback = std::function<void(Duration frameTime)>;

  struct Manual {};

  // Timer-driven, with time from the steady clock.
  explicit FrameScheduler(QObject* parent = nullptr);
  // Stepped by hand with advance() and runFrame(); time starts at zero.
  explicit FrameScheduler(Manual, QObject* parent = nullptr);
  ~FrameScheduler() override;

  FrameScheduler(const FrameScheduler&) = delete;
  FrameScheduler& operator=(const FrameScheduler&) = delete;

  // The application's timer-driven scheduler (made on first use, on the UI thread).
  static FrameScheduler& shared();

  // Takes frames from `window` from now on (none: back to the timer). A manual scheduler ignores
  // windows.
  void followWindow(QQuickWindow* window);
  QQuickWindow* followedWindow() const;

  bool isManual() const { return manual_; }
  // Monotonic time of this scheduler.
  Duration now() const;
  // Time between two frames: the primary screen's refresh, 60 Hz without one.
  Duration frameInterval() const { return interval_; }

  // Runs `callback` once at the next frame. A callback added while a frame runs waits for the
  // following frame.
  CallbackId scheduleFrameCallback(FrameCallback callback);
  void cancelFrameCallback(CallbackId id);

  // Runs `callback` once right after the next frame's callbacks; asks for that frame.
  void addPostFrameCallback(std::function<void()> callback);

  // Runs `callback` once when `delay` has passed on this scheduler's clock.
  CallbackId callAfter(Duration delay, std::function<void()> callback);
  void cancelCall(CallbackId id);

  bool hasScheduledFrame() const {
    return !frameCallbacks_.empty() || !postFrameCallbacks_.empty();
  }
  std::uint64_t frameCount() const { return frameCount_; }

  // Manual stepping: moves the clock by `step`, running the delayed calls that fall due in order
  // of their time, then one frame when one is asked for.
  void advance(Duration step);
  // Advances by one frame interval at a time until `total` has passed.
  void advanceFrames(Duration total);
  // Runs one frame now (only if one is asked for).
  void runFrame();

 private:
  void requestFrame();
  void windowFrame();
  void fireDelayed(CallbackId id);

  bool manual_;
  Duration interval_;
  Duration manualNow_{0};
  std::int64_t startNanos_ = 0;
  QTimer* frameTimer_ = nullptr;
  QPointer<QQuickWindow> window_;
  QMetaObject::Connection windowFrames_;
  CallbackId nextId_ = 1;
  std::uint64_t frameCount_ = 0;
  std::map<CallbackId, FrameCallback> frameCallbacks_;
  std::map<CallbackId, FrameCallback> runningFrameCallbacks_;
  std::map<CallbackId, std::function<void()>> postFrameCallbacks_;
  struct Delayed {
    Duration due;
    std::function<void()> callback;
    QTimer* timer = nullptr;
  };
  std::map<CallbackId, Delayed> delayed_;
};

}  // namespace meridale
