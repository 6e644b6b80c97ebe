#pragma once

#include <exception>
#include <string>
#include <vector>

namespace meridale {

// The failure a log entry carries: any error value, reduced to its type and text.
struct LogError {
  std::string type;     // the error's class, e.g. "DecodingError"; "String" for a plain text
  std::string message;  // its text

  static LogError of(const std::exception& error);
  static LogError of(const std::exception_ptr& error);
  static LogError text(std::string message);
  std::string toString() const;

  friend bool operator==(const LogError&, const LogError&) = default;
};

// A captured call stack: one line per frame, innermost first.
class StackTrace {
 public:
  StackTrace() = default;
  explicit StackTrace(std::vector<std::string> frames) : frames_(std::move(frames)) {}

  // Captures the stack of the calling thread, leaving out `skip` innermost frames besides this
  // function itself.
  static StackTrace current(int skip = 0);

  const std::vector<std::string>& frames() const { return frames_; }
  bool empty() const { return frames_.empty(); }
  std::string toString() const;

 private:
  std::vector<std::string> frames_;
};

}  // namespace meridale
