#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <records/json.h>

#include "tazel_logger/log_error.h"
#include "tazel_logger/log_level.h"
#include "tazel_logger/type_name.h"

namespace meridale {

using LogTime = std::chrono::system_clock::time_point;

// The facade's own payload of an entry.
struct LogMessage {
  std::string message;
  std::optional<Json> data;
  std::string callerType;
  std::optional<std::string> method;
  std::optional<StackTrace> callStack;
  std::optional<Json> context;
  LogTime time;
  std::optional<std::string> scopeTag;
  bool reportToCrashReporting = false;

  LogMessage copyWithMessage(std::string newMessage) const;
};

// One log event as it runs through the pipeline to the printer. `object` holds the facade's
// LogMessage, or the object a record of the logging facility carried (none for plain text).
struct LogEntry {
  LogLevel level = LogLevel::info;
  std::string message;
  std::shared_ptr<const LogMessage> object;
  std::optional<Json> recordObject;
  std::string loggerName;
  LogTime time;
  std::optional<LogError> error;
  std::optional<StackTrace> stackTrace;
  std::optional<std::string> scopeTag;

  LogEntry copyWithObject(std::shared_ptr<const LogMessage> newObject) const;
};

// What a crash-reporting adapter offers the logger. Calls must not block; an adapter that
// completes later handles its own failures.
class CrashReportingDelegate {
 public:
  virtual ~CrashReportingDelegate() = default;
  virtual void recordError(const LogError& error, const std::optional<StackTrace>& stackTrace,
                           bool fatal, const std::string& reason) = 0;
  virtual void log(const std::string& message) = 0;
};

class LogPrinter {
 public:
  virtual ~LogPrinter() = default;
  virtual void log(const LogEntry& entry) = 0;
};

// Hooks of the pipeline: give back the entry (possibly changed) or nothing to drop it.
using LogHook = std::function<std::optional<LogEntry>(const LogEntry&)>;

struct LogOptions {
  std::optional<Json> data;
  std::optional<std::string> method;
};

struct ErrorLogOptions {
  std::optional<LogError> error;
  std::optional<StackTrace> stackTrace;
  std::optional<Json> data;
  std::optional<std::string> method;
  bool skipCrashReporting = false;
};

class ScopedLoggerBase;
struct LoggerOptions;

// The single logging entry point. Calls name their class as a template argument
// (`TazelLogger::info<AppManager>("...")`); without one the logger name is "dynamic".
class TazelLogger {
 public:
  TazelLogger() = delete;

  static void init(LogMode mode = LogMode::enabled, bool captureStackTrace = true);

  template <typename Caller = void>
  static void debug(std::string_view message, const LogOptions& options = {}) {
    entry(typeName<Caller>(), LogLevel::debug, message, options);
  }
  template <typename Caller = void>
  static void info(std::string_view message, const LogOptions& options = {}) {
    entry(typeName<Caller>(), LogLevel::info, message, options);
  }
  template <typename Caller = void>
  static void warning(std::string_view message, const LogOptions& options = {}) {
    entry(typeName<Caller>(), LogLevel::warning, message, options);
  }
  template <typename Caller = void>
  static void error(std::string_view message, const ErrorLogOptions& options = {}) {
    errorEntry(typeName<Caller>(), message, options);
  }
  // Logs "<message> (<elapsed whole ms>ms)".
  template <typename Caller = void>
  static void stopwatch(std::string_view message, std::chrono::microseconds elapsed) {
    stopwatchEntry(typeName<Caller>(), message, elapsed);
  }

  // The same operations with the logger name given at run time.
  static void entry(std::string_view loggerName, LogLevel level, std::string_view message,
                    const LogOptions& options);
  static void errorEntry(std::string_view loggerName, std::string_view message,
                         const ErrorLogOptions& options);
  static void stopwatchEntry(std::string_view loggerName, std::string_view message,
                             std::chrono::microseconds elapsed);

  static LogMode mode();
  static bool captureStackTrace();
  static bool isInitialized();

  // The crash-reporting sink; the application assigns it once at start-up.
  static void setCrashReportingDelegate(std::shared_ptr<CrashReportingDelegate> delegate);
  static std::shared_ptr<CrashReportingDelegate> crashReportingDelegate();

  static void setPrinter(std::shared_ptr<LogPrinter> printer);
  static std::shared_ptr<LogPrinter> printer();

  static std::vector<LogHook>& interceptors();
  static std::vector<LogHook>& sanitizers();
};

}  // namespace meridale
