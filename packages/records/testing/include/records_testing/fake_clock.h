/*
 * Gives tests a Clock whose now() returns a stored time point, which moves only through set and
 * advance, so results that depend on time can be checked exactly.
 */
#pragma once

#include <chrono>
#include <cstdint>

#include <records/clock.h>

namespace meridale {

// A clock that stands still until moved.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(TimePoint start = TimePoint{}) : now_(start) {}
  static FakeClock atMillis(std::int64_t ms) {
    return FakeClock(TimePoint{std::chrono::milliseconds(ms)});
  }
  TimePoint now() const override { return now_; }
  void set(TimePoint t) { now_ = t; }
  void advance(std::chrono::milliseconds d) { now_ += d; }

 private:
  TimePoint now_;
};

}  // namespace meridale
