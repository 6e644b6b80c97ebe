/*
 * Maps log levels and modes to their names, and levels to the numeric scale of the logging
 * facility and back. Each level's own number leads back to that level.
 */
#include "tazel_logger/log_level.h"

namespace meridale {

std::string_view memberName(LogLevel level) {
  switch (level) {
    case LogLevel::trace:
      return "trace";
    case LogLevel::debug:
      return "debug";
    case LogLevel::info:
      return "info";
    case LogLevel::warning:
      return "warning";
    case LogLevel::error:
      return "error";
    case LogLevel::fatal:
      return "fatal";
  }
  // Reached only by a value outside the enum, such as one cast from an integer; it is treated as
  // info.
  return "info";
}

std::string_view memberName(LogMode mode) {
  switch (mode) {
    case LogMode::enabled:
      return "enabled";
    case LogMode::silent:
      return "silent";
    case LogMode::disabled:
      return "disabled";
  }
  return "enabled";
}

std::string toString(LogLevel level) {
  return "LogLevel." + std::string(memberName(level));
}
std::string toString(LogMode mode) {
  return "LogMode." + std::string(memberName(mode));
}

int toLoggingLevel(LogLevel level) {
  switch (level) {
    case LogLevel::trace:
      return 300;
    case LogLevel::debug:
      return 500;
    case LogLevel::info:
      return 800;
    case LogLevel::warning:
      return 900;
    case LogLevel::error:
      return 1000;
    case LogLevel::fatal:
      return 1200;
  }
  return 800;
}

// The limits are tested in rising order, so one upper bound per level is enough: 600 becomes info
// and 950 error. Anything up to 400, negative numbers included, is trace, and anything above 1000
// is fatal.
LogLevel logLevelFromLoggingLevel(int value) {
  if (value <= 400) return LogLevel::trace;
  if (value <= 500) return LogLevel::debug;
  if (value <= 800) return LogLevel::info;
  if (value <= 900) return LogLevel::warning;
  if (value <= 1000) return LogLevel::error;
  return LogLevel::fatal;
}

}  // namespace meridale
