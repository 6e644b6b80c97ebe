#pragma once

#include <string>
#include <string_view>

namespace meridale {

// Ordered lowest first; levels compare by this order.
enum class LogLevel { trace, debug, info, warning, error, fatal };

enum class LogMode { enabled, silent, disabled };

std::string_view memberName(LogLevel level);
std::string_view memberName(LogMode mode);
// "LogLevel.warning", "LogMode.silent".
std::string toString(LogLevel level);
std::string toString(LogMode mode);

// Numeric levels of the hierarchical logging facility.
int toLoggingLevel(LogLevel level);
LogLevel logLevelFromLoggingLevel(int value);

}  // namespace meridale
