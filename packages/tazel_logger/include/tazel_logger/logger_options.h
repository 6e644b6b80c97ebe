#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include <records/value.h>

#include "tazel_logger/log_level.h"

namespace meridale {

// What a scoped logger is made for. A value: equal options from one class share a logger.
struct LoggerOptions : ValueEquality<LoggerOptions> {
  LogMode mode = LogMode::enabled;
  std::optional<LogLevel> minLevel;
  std::optional<std::string> tag;
  bool skipCrashReporting = false;

  auto props() const { return std::tie(mode, minLevel, tag, skipCrashReporting); }

  // "LoggerOptions(mode: LogMode.enabled, minLevel: null, tag: x, skipCrashReporting: false)"
  std::string toString() const;
  // "<class>|m=<mode>|l=<level or null>|t=<tag or null>|s=<true|false>"
  std::string cacheKey(std::string_view className) const;
};

}  // namespace meridale

template <>
struct std::hash<meridale::LoggerOptions> {
  std::size_t operator()(const meridale::LoggerOptions& options) const { return options.hash(); }
};
