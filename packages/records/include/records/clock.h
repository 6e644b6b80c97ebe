#pragma once

#include <chrono>
#include <cstdint>

namespace meridale {

using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::milliseconds>;

// The time source of all logic. Production code uses Clock::system(); tests inject a fake one
// from the records testing library.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  std::int64_t nowMillis() const { return now().time_since_epoch().count(); }

  static const Clock& system();
};

class SystemClock final : public Clock {
 public:
  TimePoint now() const override {
    return std::chrono::time_point_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now());
  }
};

inline const Clock& Clock::system() {
  static const SystemClock clock;
  return clock;
}

}  // namespace meridale
