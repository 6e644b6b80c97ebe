#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "tazel_logger/tazel_logger.h"

namespace meridale {

// Gives a class logging operations under its own name: `class AppManager : public
// TazelLoggerMixin<AppManager>`. A class that takes them without naming itself derives from
// `TazelLoggerMixin<>` and logs as "dynamic".
template <typename Host = void>
class TazelLoggerMixin {
 public:
  void logDebug(std::string_view message, std::optional<Json> data = std::nullopt,
                std::optional<std::string> method = std::nullopt) const {
    TazelLogger::debug<Host>(message, {std::move(data), std::move(method)});
  }
  void logInfo(std::string_view message, std::optional<Json> data = std::nullopt,
               std::optional<std::string> method = std::nullopt) const {
    TazelLogger::info<Host>(message, {std::move(data), std::move(method)});
  }
  void logWarning(std::string_view message, std::optional<Json> data = std::nullopt,
                  std::optional<std::string> method = std::nullopt) const {
    TazelLogger::warning<Host>(message, {std::move(data), std::move(method)});
  }
  // Always reported: a class that already reported the failure logs through the facade itself.
  void logError(std::string_view message, std::optional<LogError> error = std::nullopt,
                std::optional<StackTrace> stackTrace = std::nullopt,
                std::optional<Json> data = std::nullopt,
                std::optional<std::string> method = std::nullopt) const {
    TazelLogger::error<Host>(message, {.error = std::move(error),
                                       .stackTrace = std::move(stackTrace),
                                       .data = std::move(data),
                                       .method = std::move(method),
                                       .skipCrashReporting = false});
  }
  void logStopwatch(std::string_view message, std::chrono::microseconds elapsed) const {
    TazelLogger::stopwatch<Host>(message, elapsed);
  }
};

}  // namespace meridale
