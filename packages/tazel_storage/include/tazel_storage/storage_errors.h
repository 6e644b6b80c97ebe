#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

namespace meridale {

// A bad key, name or delimiter given by the caller.
class ArgumentError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The store used in a state that does not allow the call (not initialised, type clash).
class StateError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A value the store has no stored form for.
class UnsupportedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Stored text that is not JSON, or JSON nested too deep to handle safely. The message never
// quotes the text, so it can be logged; `position` is the byte where reading stopped, when known.
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const std::string& message,
                       std::optional<std::size_t> position = std::nullopt)
      : std::runtime_error(message), position_(position) {}
  const std::optional<std::size_t>& position() const { return position_; }

 private:
  std::optional<std::size_t> position_;
};

// Stored JSON of the wrong kind (an array where an object belongs, for example).
class TypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The preferences database failed (I/O, corruption, a locked file).
class PreferencesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace meridale
