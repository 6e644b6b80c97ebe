#pragma once

#include <exception>
#include <memory>
#include <optional>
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

// One frame of a call stack.
struct StackFrame {
  std::string library;                // the object file the code lies in, as the loader names it
  std::optional<std::string> member;  // C++ name without its parameter list: "ns::Class::method"
  std::optional<int> line;
  std::optional<int> column;

  friend bool operator==(const StackFrame&, const StackFrame&) = default;
};

// A call stack, innermost frame first. A captured stack keeps only the return addresses; names
// are looked up the first time someone reads the frames, so capturing stays cheap.
class StackTrace {
 public:
  StackTrace() = default;
  // Frames given as text lines; lines in the form the C library prints
  // ("/path/lib.so(_ZN...+0x1d) [0x7f...]") are read into library and member.
  explicit StackTrace(std::vector<std::string> frames);
  explicit StackTrace(std::vector<StackFrame> frames);

  // Captures the stack of the calling thread, leaving out `skip` innermost frames besides this
  // function itself.
  static StackTrace current(int skip = 0);

  // One text line per frame.
  const std::vector<std::string>& frames() const;
  const std::vector<StackFrame>& parsedFrames() const;
  // One frame, named on its own: a search that stops early names only what it read.
  std::size_t frameCount() const;
  const StackFrame& frameAt(std::size_t index) const;
  bool empty() const;
  std::string toString() const;

 private:
  struct Data;
  std::shared_ptr<Data> data_;
};

// A stack and the stacks it continues from (an error rethrown elsewhere, say). Most are one.
using StackTraceChain = std::vector<StackTrace>;

}  // namespace meridale
