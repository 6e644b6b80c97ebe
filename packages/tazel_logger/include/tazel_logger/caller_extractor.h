#pragma once

#include <optional>
#include <string>

#include "tazel_logger/log_error.h"

namespace meridale {

struct Caller {
  std::string className;
  std::string method;

  friend bool operator==(const Caller&, const Caller&) = default;
};

// Finds the class and method that made a log call in the stack captured at the call: the first
// frame outside the logger, the logging facility and the runtime whose C++ name names a class
// and a method. A lambda inside a method gives that method.
class CallerExtractor {
 public:
  std::optional<Caller> extract(const StackTraceChain& chain) const;

  // The class and method a C++ name stands for: "ns::AppManager::init" gives AppManager and
  // init. Namespaces are lower case here, so leading lower-case pieces are taken as namespaces;
  // a name with no class left (a free function) gives nothing.
  static std::optional<Caller> fromMember(const std::string& member);
};

}  // namespace meridale
