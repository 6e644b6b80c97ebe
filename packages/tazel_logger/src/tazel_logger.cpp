#include "tazel_logger/tazel_logger.h"

#include <cstdio>

namespace meridale {

namespace {

// A plain console printer until the real printers take over.
class PlainConsolePrinter final : public LogPrinter {
 public:
  void log(const LogEntry& entry) override {
    std::string line = "[" + std::string(memberName(entry.level)) + "] " + entry.message;
    if (entry.error) line += " | " + entry.error->toString();
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
  }
};

struct State {
  LogMode mode = LogMode::enabled;
  bool capture = true;
  bool initialized = false;
  std::shared_ptr<LogPrinter> printer;
  std::shared_ptr<CrashReportingDelegate> delegate;
  std::vector<LogHook> interceptors;
  std::vector<LogHook> sanitizers;
};

State& state() {
  static State s;
  return s;
}

bool hasEligibleSink(int numericLevel, bool report, bool suppressPrinter) {
  const State& s = state();
  if (s.mode == LogMode::disabled) return false;
  if (s.mode == LogMode::enabled && !suppressPrinter && s.printer) return true;
  return report && s.delegate && numericLevel >= 900;
}

void ensureInitialized() {
  if (!state().initialized) TazelLogger::init();
}

void dispatchCrashReporting(const LogEntry& entry) {
  auto delegate = state().delegate;
  if (!delegate) return;
  try {
    switch (entry.level) {
      case LogLevel::warning:
        delegate->log(entry.message);
        break;
      case LogLevel::error:
      case LogLevel::fatal:
        delegate->recordError(entry.error.value_or(LogError::text(entry.message)),
                              entry.stackTrace, entry.level == LogLevel::fatal, entry.message);
        break;
      default:
        break;
    }
  } catch (...) {
    // A crash sink that fails must not take the caller down.
  }
}

LogEntry synchronize(LogEntry entry) {
  if (entry.object && entry.object->message != entry.message) {
    entry.object = std::make_shared<LogMessage>(entry.object->copyWithMessage(entry.message));
  }
  return entry;
}

void handleEntry(LogEntry entry, bool report, bool suppressPrinter) {
  State& s = state();
  for (const auto& hook : s.interceptors) {
    try {
      auto result = hook(entry);
      if (!result) return;
      entry = synchronize(std::move(*result));
    } catch (...) {
    }
  }
  for (const auto& hook : s.sanitizers) {
    try {
      auto result = hook(entry);
      if (!result) return;
      entry = synchronize(std::move(*result));
    } catch (...) {
      return;
    }
  }
  if (report) dispatchCrashReporting(entry);
  if (s.mode == LogMode::silent || suppressPrinter || !s.printer) return;
  try {
    s.printer->log(entry);
  } catch (...) {
  }
}

void coreLog(std::string_view loggerName, int numericLevel, std::string_view message,
             const std::optional<Json>& data, const std::optional<std::string>& method,
             const std::optional<LogError>& error, const std::optional<StackTrace>& stackTrace,
             bool report) {
  if (!hasEligibleSink(numericLevel, report, false)) return;
  const LogTime now = std::chrono::system_clock::now();
  auto payload = std::make_shared<LogMessage>();
  payload->message = std::string(message);
  payload->data = data;
  payload->callerType = std::string(loggerName);
  payload->method = method;
  if (state().capture && !method) payload->callStack = StackTrace::current(2);
  payload->time = now;
  payload->reportToCrashReporting = report;

  LogEntry entry;
  entry.level = logLevelFromLoggingLevel(numericLevel);
  entry.message = payload->message;
  entry.object = std::move(payload);
  entry.loggerName = std::string(loggerName);
  entry.time = now;
  entry.error = error;
  entry.stackTrace = stackTrace;
  handleEntry(std::move(entry), report, false);
}

}  // namespace

LogMessage LogMessage::copyWithMessage(std::string newMessage) const {
  LogMessage copy = *this;
  copy.message = std::move(newMessage);
  return copy;
}

LogEntry LogEntry::copyWithObject(std::shared_ptr<const LogMessage> newObject) const {
  LogEntry copy = *this;
  copy.object = std::move(newObject);
  return copy;
}

void TazelLogger::init(LogMode mode, bool captureStackTrace) {
  State& s = state();
  s.mode = mode;
  s.capture = captureStackTrace;
  if (!(s.initialized && s.printer)) s.printer = std::make_shared<PlainConsolePrinter>();
  s.interceptors.clear();
  s.sanitizers.clear();
  s.initialized = true;
}

void TazelLogger::entry(std::string_view loggerName, LogLevel level, std::string_view message,
                        const LogOptions& options) {
  if (state().mode == LogMode::disabled) return;
  ensureInitialized();
  const bool report = level >= LogLevel::warning;
  if (!report && state().mode == LogMode::silent) return;
  coreLog(loggerName, toLoggingLevel(level), message, options.data, options.method, std::nullopt,
          std::nullopt, report);
}

void TazelLogger::errorEntry(std::string_view loggerName, std::string_view message,
                             const ErrorLogOptions& options) {
  if (state().mode == LogMode::disabled) return;
  ensureInitialized();
  coreLog(loggerName, toLoggingLevel(LogLevel::error), message, options.data, options.method,
          options.error, options.stackTrace, !options.skipCrashReporting);
}

void TazelLogger::stopwatchEntry(std::string_view loggerName, std::string_view message,
                                 std::chrono::microseconds elapsed) {
  if (state().mode == LogMode::disabled) return;
  ensureInitialized();
  if (state().mode == LogMode::silent) return;
  const std::string text =
      std::string(message) + " (" + std::to_string(elapsed.count() / 1000) + "ms)";
  coreLog(loggerName, toLoggingLevel(LogLevel::info), text, std::nullopt, std::nullopt,
          std::nullopt, std::nullopt, false);
}

LogMode TazelLogger::mode() { return state().mode; }
bool TazelLogger::captureStackTrace() { return state().capture; }
bool TazelLogger::isInitialized() { return state().initialized; }

void TazelLogger::setCrashReportingDelegate(std::shared_ptr<CrashReportingDelegate> delegate) {
  state().delegate = std::move(delegate);
}
std::shared_ptr<CrashReportingDelegate> TazelLogger::crashReportingDelegate() {
  return state().delegate;
}
void TazelLogger::setPrinter(std::shared_ptr<LogPrinter> printer) {
  state().printer = std::move(printer);
}
std::shared_ptr<LogPrinter> TazelLogger::printer() { return state().printer; }
std::vector<LogHook>& TazelLogger::interceptors() { return state().interceptors; }
std::vector<LogHook>& TazelLogger::sanitizers() { return state().sanitizers; }

}  // namespace meridale
