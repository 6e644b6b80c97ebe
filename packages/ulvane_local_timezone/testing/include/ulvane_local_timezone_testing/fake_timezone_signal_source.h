#pragma once

#include <functional>

#include "ulvane_local_timezone/timezone_signals.h"

namespace meridale {

// A signal source that tests fire by hand.
class FakeTimezoneSignalSource final : public TimezoneSignalSource {
 public:
  void listen(std::function<void()> onSignal) override { onSignal_ = std::move(onSignal); }
  void cancel() override { onSignal_ = nullptr; }

  bool isListening() const { return static_cast<bool>(onSignal_); }
  // Sends one signal when listened to; returns whether anyone was listening.
  bool send() {
    if (!onSignal_) return false;
    auto onSignal = onSignal_;
    onSignal();
    return true;
  }

 private:
  std::function<void()> onSignal_;
};

}  // namespace meridale
