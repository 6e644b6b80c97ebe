#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include "local_timezone/local_timezone_exception.h"
#include "local_timezone/provider.h"

namespace meridale {

// A provider whose answer tests set: a zone, an unavailable zone, or any other error.
class FakeProvider final : public Provider {
 public:
  void setZone(NamedLocalTimezone zone) { answer_ = std::move(zone); }
  // A fresh exception per read, as a real provider would throw.
  void setUnavailable(std::string reason) { answer_ = Unavailable{std::move(reason)}; }
  void setError(std::string message) { answer_ = std::runtime_error(std::move(message)); }

  NamedLocalTimezone resolve() const override {
    ++reads_;
    if (auto* zone = std::get_if<NamedLocalTimezone>(&answer_)) return *zone;
    if (auto* unavailable = std::get_if<Unavailable>(&answer_))
      throw LocalTimezoneUnavailableException("fake", unavailable->reason);
    throw std::get<std::runtime_error>(answer_);
  }
  int reads() const { return reads_; }

 private:
  struct Unavailable {
    std::string reason;
  };
  std::variant<NamedLocalTimezone, Unavailable, std::runtime_error> answer_{
      Unavailable{"no zone set"}};
  mutable int reads_ = 0;
};

}  // namespace meridale
