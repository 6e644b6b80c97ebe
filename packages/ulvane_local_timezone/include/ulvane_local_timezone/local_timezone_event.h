/*
 * Holds the result of reading the computer's zone as one value: a zone, or the exception saying
 * why there is none. Both classes are immutable through their public members and answer toString()
 * themselves, so the free toString() can print the variant without asking which one it holds.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include <local_timezone/local_timezone_exception.h>
#include <local_timezone/named_local_timezone.h>

namespace meridale {

// The computer's zone is now `zone`.
class LocalTimezoneChanged {
 public:
  explicit LocalTimezoneChanged(NamedLocalTimezone zone) : zone_(std::move(zone)) {}
  const NamedLocalTimezone& zone() const { return zone_; }

  friend bool operator==(const LocalTimezoneChanged& a, const LocalTimezoneChanged& b) {
    return a.zone_ == b.zone_;
  }
  std::size_t hash() const { return zone_.hash(); }
  std::string toString() const { return "LocalTimezoneChanged(" + zone_.toString() + ")"; }

 private:
  NamedLocalTimezone zone_;
};

// The computer's zone can no longer be resolved. Equal only to an event holding the very same
// exception object.
class LocalTimezoneUnavailable {
 public:
  // The pointer must not be null: exception() and toString() dereference it unchecked.
  explicit LocalTimezoneUnavailable(
      std::shared_ptr<const LocalTimezoneUnavailableException> exception)
      : exception_(std::move(exception)) {}
  const LocalTimezoneUnavailableException& exception() const { return *exception_; }

  friend bool operator==(const LocalTimezoneUnavailable& a, const LocalTimezoneUnavailable& b) {
    return a.exception_ == b.exception_;
  }
  // Hashes the address because equality compares addresses. Two events holding separate copies of
  // one exception are unequal, even with the same text.
  std::size_t hash() const { return std::hash<const void*>{}(exception_.get()); }
  std::string toString() const {
    return "LocalTimezoneUnavailable(" + exception_->toString() + ")";
  }

 private:
  std::shared_ptr<const LocalTimezoneUnavailableException> exception_;
};

using LocalTimezoneEvent = std::variant<LocalTimezoneChanged, LocalTimezoneUnavailable>;

std::string toString(const LocalTimezoneEvent& event);

}  // namespace meridale
