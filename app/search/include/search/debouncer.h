#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

namespace meridale {

// Runs the latest request once no newer one has come for the delay (trailing edge only).
class Debouncer {
 public:
  virtual ~Debouncer() = default;
  // Replaces any pending request.
  virtual void run(std::function<void()> action) = 0;
  virtual void cancel() = 0;
  virtual bool pending() const = 0;
};

// On a single-shot timer of the event loop.
class TimerDebouncer final : public Debouncer {
 public:
  explicit TimerDebouncer(std::chrono::milliseconds delay);
  void run(std::function<void()> action) override;
  void cancel() override;
  bool pending() const override { return timer_.isActive(); }
  std::chrono::milliseconds delay() const { return timer_.intervalAsDuration(); }

 private:
  QTimer timer_;
  std::function<void()> action_;
};

}  // namespace meridale
