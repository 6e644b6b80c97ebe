#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace meridale {

// Sends a bare signal on the UI thread each time the system zone changes, between listen()
// and cancel().
class TimezoneSignalSource {
 public:
  virtual ~TimezoneSignalSource() = default;
  virtual void listen(std::function<void()> onSignal) = 0;
  virtual void cancel() = 0;
};

class TimezoneSignals;

// One listener's hold on the stream; cancel() (or destruction) ends it.
class TimezoneSubscription {
 public:
  TimezoneSubscription() = default;
  TimezoneSubscription(TimezoneSubscription&& other) noexcept;
  TimezoneSubscription& operator=(TimezoneSubscription&& other) noexcept;
  ~TimezoneSubscription() { cancel(); }

  void cancel();
  bool isActive() const { return !state_.expired() && id_ != 0; }

 private:
  friend class TimezoneSignals;
  struct State;
  TimezoneSubscription(std::weak_ptr<State> state, std::uint64_t id)
      : state_(std::move(state)), id_(id) {}

  std::weak_ptr<State> state_;
  std::uint64_t id_ = 0;
};

// A broadcast stream of change signals without payload. The source runs only while at least
// one subscription is active.
class TimezoneSignals {
 public:
  explicit TimezoneSignals(std::unique_ptr<TimezoneSignalSource> source);
  ~TimezoneSignals();
  TimezoneSignals(const TimezoneSignals&) = delete;
  TimezoneSignals& operator=(const TimezoneSignals&) = delete;

  TimezoneSubscription listen(std::function<void()> onSignal);
  bool hasListeners() const;

  // Swaps the source, for tests; only while nobody listens (else std::logic_error).
  void setSource(std::unique_ptr<TimezoneSignalSource> source);

 private:
  std::shared_ptr<TimezoneSubscription::State> state_;
};

// The process-wide stream, made on first use: on Linux the system's own change signals, on
// other platforms a stream that never sends.
TimezoneSignals& timezoneSignals();

}  // namespace meridale
