#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <records/json.h>

#include "tazel_logger/log_error.h"
#include "tazel_logger/log_level.h"
#include "tazel_logger/logger_options.h"

namespace meridale {

// A logger for one named flow of work: its entries carry "[tag] " in front of the message, the
// tag as scope tag and its context when that holds anything. Obtained from
// TazelLogger::withOptions<Caller>(options), which keeps one per class and options.
class ScopedLogger {
 public:
  ScopedLogger(std::string loggerName, LoggerOptions options);

  const LoggerOptions& options() const { return options_; }
  LogMode mode() const { return mode_; }
  const std::string& loggerName() const { return loggerName_; }
  // Members added here travel with every later entry of this logger.
  Json& context() { return context_; }

  void info(std::string_view message, const std::optional<Json>& data = std::nullopt);
  void warning(std::string_view message);
  void error(std::string_view message, const std::optional<LogError>& error = std::nullopt,
             const std::optional<StackTrace>& stackTrace = std::nullopt);

 private:
  void log(LogLevel level, std::string_view message, const std::optional<Json>& data,
           const std::optional<LogError>& error, const std::optional<StackTrace>& stackTrace,
           bool report);

  std::string loggerName_;
  LoggerOptions options_;
  LogMode mode_;
  Json context_ = Json::object();
};

}  // namespace meridale
