#pragma once

#include <string>
#include <vector>

#include "tazel_logger/log_error.h"

namespace meridale {

// Turns a stack into numbered, aligned frame lines without the logger's own frames.
class StackTraceParser {
 public:
  explicit StackTraceParser(int frameLimit = 10) : frameLimit_(frameLimit) {}

  int frameLimit() const { return frameLimit_; }
  std::vector<std::string> parse(const StackTraceChain& chain) const;

 private:
  int frameLimit_;
};

}  // namespace meridale
