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
#include "tazel_logger/logger_options.h"
#include "tazel_logger/logging_facility.h"
#include "tazel_logger/scoped_logger.h"
#include "tazel_logger/type_name.h"

namespace meridale {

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
// LogMessage; an entry taken in from the logging facility has none and carries the record's
// object in `recordObject` instead (none for plain text).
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

// What a crash-reporting adapter offers the logger. The logger never waits for either call and
// swallows what they throw; an adapter that completes later handles its own failures.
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

// The single logging entry point. Calls name their class as a template argument
// (`TazelLogger::info<AppManager>("...")`); without one the logger name is "dynamic".
// All logging runs on the UI thread.
class TazelLogger {
 public:
  TazelLogger() = delete;

  // Sets mode and stack capture. The first call also picks the printer and subscribes to the
  // logging facility's records; later calls keep that printer. Both hook lists are cleared.
  static void init(LogMode mode = LogMode::enabled, bool captureStackTrace = true);

  template <typename Caller = void>
  static void debug(std::string_view message, const LogOptions& options = {}) {
    entry(typeNameOf<Caller>, LogLevel::debug, message, options);
  }
  template <typename Caller = void>
  static void info(std::string_view message, const LogOptions& options = {}) {
    entry(typeNameOf<Caller>, LogLevel::info, message, options);
  }
  template <typename Caller = void>
  static void warning(std::string_view message, const LogOptions& options = {}) {
    entry(typeNameOf<Caller>, LogLevel::warning, message, options);
  }
  template <typename Caller = void>
  static void error(std::string_view message, const ErrorLogOptions& options = {}) {
    errorEntry(typeNameOf<Caller>, message, options);
  }
  // Logs "<message> (<elapsed whole ms>ms)".
  template <typename Caller = void>
  static void stopwatch(std::string_view message, std::chrono::microseconds elapsed) {
    stopwatchEntry(typeNameOf<Caller>, message, elapsed);
  }

  // The scoped logger of this class for these options, shared while it stays in the cache.
  template <typename Caller = void>
  static std::shared_ptr<ScopedLogger> withOptions(const LoggerOptions& options) {
    return scopedLogger(typeNameOf<Caller>, options);
  }

  // The same operations with the logger name given at run time. `entry` takes debug, info and
  // warning; warnings are flagged for crash reporting.
  static void entry(std::string_view loggerName, LogLevel level, std::string_view message,
                    const LogOptions& options);
  static void errorEntry(std::string_view loggerName, std::string_view message,
                         const ErrorLogOptions& options);
  static void stopwatchEntry(std::string_view loggerName, std::string_view message,
                             std::chrono::microseconds elapsed);
  static std::shared_ptr<ScopedLogger> scopedLogger(std::string_view loggerName,
                                                    const LoggerOptions& options);

  // The entry point of scoped loggers.
  struct ScopedCall {
    std::optional<Json> context;
    std::optional<Json> data;
    std::optional<LogError> error;
    bool reportToCrashReporting = false;
    std::optional<StackTrace> stackTrace;
    bool suppressPrinter = false;
    std::optional<std::string> scopeTag;
  };
  static void logScoped(std::string_view loggerName, LogLevel level, std::string_view message,
                        const ScopedCall& call);

  static LogMode mode();
  static bool captureStackTrace();
  static bool isInitialized();

  // The crash-reporting sink; the application assigns it once at start-up.
  static void setCrashReportingDelegate(std::shared_ptr<CrashReportingDelegate> delegate);
  static std::shared_ptr<CrashReportingDelegate> crashReportingDelegate();

  // The user's own log (standard error and a file): warnings and errors, in every mode but
  // disabled, after the sanitizers. None by default.
  static void setDiagnosticSink(std::shared_ptr<LogPrinter> sink);
  // Straight to that log, through the sanitizers: what the user turned on by name (the
  // program's own Qt logging categories through QT_LOGGING_RULES) at any level.
  static void diagnosticEntry(std::string_view loggerName, LogLevel level,
                              std::string_view message);

  static void setPrinter(std::shared_ptr<LogPrinter> printer);
  static std::shared_ptr<LogPrinter> printer();

  static std::vector<LogHook>& interceptors();
  static std::vector<LogHook>& sanitizers();

  // Logger names in the named-logger cache, least recently used first.
  static std::vector<std::string> cachedLoggerNames();
  // Cache keys of the scoped loggers, least recently used first.
  static std::vector<std::string> cachedScopedLoggerKeys();

  // Puts the facade back as a fresh process has it: not initialised, enabled, no printer, no
  // delegate, empty caches. For tests; the facility subscription is kept and reused.
  static void resetForTesting();
};

}  // namespace meridale
