#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include <operations/stream.h>

namespace meridale {

// Sends a bare signal on the UI thread each time the system zone changes, between listen()
// and cancel().
class TimezoneSignalSource {
 public:
  virtual ~TimezoneSignalSource() = default;
  virtual void listen(std::function<void()> onSignal) = 0;
  virtual void cancel() = 0;
};

// A broadcast stream of change signals without payload. The source runs only while at least
// one subscription is active.
class TimezoneSignals {
 public:
  explicit TimezoneSignals(std::unique_ptr<TimezoneSignalSource> source);
  ~TimezoneSignals();
  TimezoneSignals(const TimezoneSignals&) = delete;
  TimezoneSignals& operator=(const TimezoneSignals&) = delete;

  // The handle ends this listener when cancelled or destroyed.
  Subscription listen(std::function<void()> onSignal);
  bool hasListeners() const;

  // Swaps the source, for tests; only while nobody listens (else std::logic_error).
  void setSource(std::unique_ptr<TimezoneSignalSource> source);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// The process-wide stream, made on first use: on Linux the system's own change signals, on
// other platforms a stream that never sends.
TimezoneSignals& timezoneSignals();

}  // namespace meridale
