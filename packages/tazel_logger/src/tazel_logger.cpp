/*
 * Takes entries from direct calls, scoped loggers, Qt messages and the logging facility, and
 * delivers them to crash reporting, the diagnostic sink and the printer. Direct and scoped calls
 * meet in coreLog, which checks that a sink would take the entry before it builds anything.
 * handleEntry then bars re-entry, and deliverEntry runs interceptors, sanitizers and sinks in that
 * order. All share one process-wide State without a lock. If the application has not called
 * init(), the first entry does.
 */
#include "tazel_logger/tazel_logger.h"

#include "tazel_logger/log_printer_presets.h"
#include "tazel_logger/lru_cache.h"
#include "tazel_logger/qt_messages.h"

namespace meridale {

namespace {

// Used for both the named and the scoped logger cache.
constexpr std::size_t kCacheCapacity = 256;
// The same number that toLoggingLevel gives for warning, so reports start at warnings.
constexpr int kReportThreshold = 900;

struct State {
  LogMode mode = LogMode::enabled;
  bool capture = true;
  bool initialized = false;
  // Kept apart from initialized because the facility's root logger and its listener outlive
  // resetForTesting(). Subscribing again after a reset would deliver each record twice.
  bool subscribed = false;
  std::shared_ptr<LogPrinter> printer;
  std::shared_ptr<CrashReportingDelegate> delegate;
  // Gets entries from warning upwards even when the printer is suppressed; lower levels arrive
  // only through diagnosticEntry().
  std::shared_ptr<LogPrinter> diagnostics;
  std::vector<LogHook> interceptors;
  std::vector<LogHook> sanitizers;
  std::unique_ptr<LruCache<std::string, NamedLogger*>> loggers;
  std::unique_ptr<LruCache<std::string, std::shared_ptr<ScopedLogger>>> scoped;
  // Set while an entry passes through the hooks and sinks; entries raised meanwhile are dropped.
  bool delivering = false;
  // Together with the next flag this makes the notice about dropped entries appear once; only
  // resetForTesting() clears the two.
  bool droppedWhileDelivering = false;
  bool warnedOfDrops = false;
};

// Created on first use, so logging also works while other static objects are still being set up.
State& state() {
  static State s;
  return s;
}

// Whether a call can reach any sink. Runs before anything is allocated or captured.
bool hasEligibleSink(int numericLevel, bool report, bool suppressPrinter) {
  const State& s = state();
  if (s.mode == LogMode::disabled) return false;
  // The printer counts only in enabled mode and when the call does not suppress it. The two checks
  // below hold in silent mode too.
  if (s.mode == LogMode::enabled && !suppressPrinter && s.printer) return true;
  if (s.diagnostics && numericLevel >= toLoggingLevel(LogLevel::warning)) return true;
  // An info entry, at 800, does not count here even if it asks for a report.
  return report && s.delegate && numericLevel >= kReportThreshold;
}

void ensureInitialized() {
  if (!state().initialized) TazelLogger::init();
}

// Warnings are passed on as log text, errors and fatals as recorded errors with a flag for fatal.
// An entry without an error object is reported with its message as the error, so the delegate
// always gets one.
void dispatchCrashReporting(const LogEntry& entry) {
  // Read now: the application may assign the delegate at any time.
  const auto delegate = state().delegate;
  if (!delegate) return;
  try {
    switch (entry.level) {
      case LogLevel::warning:
        delegate->log(entry.message);
        break;
      case LogLevel::error:
      case LogLevel::fatal:
        delegate->recordError(entry.error.value_or(LogError::text(entry.message)), entry.stackTrace,
                              entry.level == LogLevel::fatal, entry.message);
        break;
      case LogLevel::trace:
      case LogLevel::debug:
      case LogLevel::info:
        break;
    }
  } catch (...) {
    // A failing crash sink must never reach the caller.
  }
}

// A hook may rewrite the entry's message alone; the payload follows it.
LogEntry synchronize(LogEntry entry) {
  // Facility records have no payload, hence the null check. The payload is replaced by a changed
  // copy and not edited, since others may hold the same one.
  if (entry.object && entry.object->message != entry.message) {
    entry.object = std::make_shared<LogMessage>(entry.object->copyWithMessage(entry.message));
  }
  return entry;
}

// Each hook receives what the one before returned, and any hook can drop the entry by returning
// nothing. Sanitizers run last so that they also see what interceptors put in. Changing that order
// would let an interceptor add text that no sanitizer has checked.
void deliverEntry(LogEntry entry, bool report, bool suppressPrinter) {
  State& s = state();
  // By index and on copies: a hook may log or change the lists itself.
  for (std::size_t i = 0; i < s.interceptors.size(); ++i) {
    const LogHook hook = s.interceptors[i];
    std::optional<LogEntry> result;
    try {
      result = hook(entry);
    } catch (...) {
      continue;  // a failing interceptor is passed over
    }
    if (!result) return;
    entry = synchronize(std::move(*result));
  }
  for (std::size_t i = 0; i < s.sanitizers.size(); ++i) {
    const LogHook hook = s.sanitizers[i];
    std::optional<LogEntry> result;
    try {
      result = hook(entry);
    } catch (...) {
      return;  // a sanitizer that fails may have left something unsanitised: drop
    }
    if (!result) return;
    entry = synchronize(std::move(*result));
  }
  // Comes after the hooks, so the delegate gets the sanitized entry, and before the mode check, so
  // silent mode still reports.
  if (report) dispatchCrashReporting(entry);
  // Warnings and errors reach the user's log whatever the mode: silent quiets the console only.
  if (entry.level >= LogLevel::warning && s.diagnostics) {
    try {
      s.diagnostics->log(entry);
    } catch (...) {
    }
  }
  if (s.mode == LogMode::silent || suppressPrinter) return;
  // The copied pointer keeps the printer alive even if it replaces itself through setPrinter()
  // while it logs.
  const auto printer = s.printer;
  if (!printer) return;
  try {
    printer->log(entry);
  } catch (...) {
  }
}

// Clears the flag on every way out, exceptions included; a flag left set would drop all later
// entries. It cannot be copied, because the copy's destructor would clear the flag too early.
class DeliveryGuard {
 public:
  DeliveryGuard() { state().delivering = true; }
  ~DeliveryGuard() { state().delivering = false; }
  DeliveryGuard(const DeliveryGuard&) = delete;
  DeliveryGuard& operator=(const DeliveryGuard&) = delete;
};

// A printer, crash-reporting delegate or hook that logs would otherwise recurse without end:
// what it logs while an entry is delivered is dropped, and the first drop is told once.
void handleEntry(LogEntry entry, bool report, bool suppressPrinter) {
  State& s = state();
  if (s.delivering) {
    s.droppedWhileDelivering = true;
    return;
  }
  {
    // Lives in a block of its own, so this delivery has ended before the notice below starts one
    // under a second guard.
    DeliveryGuard guard;
    deliverEntry(std::move(entry), report, suppressPrinter);
  }
  if (!s.droppedWhileDelivering || s.warnedOfDrops) return;
  s.warnedOfDrops = true;
  LogEntry warning;
  warning.level = LogLevel::warning;
  warning.message =
      "A log entry raised while another was being delivered (by a printer, crash-reporting "
      "delegate or hook that logs) was dropped; later ones are dropped silently.";
  warning.loggerName = "TazelLogger";
  warning.time = LoggingFacility::now();
  DeliveryGuard guard;
  // Goes to deliverEntry directly, because handleEntry would drop the notice while the guard is
  // held.
  deliverEntry(std::move(warning), true, false);
}

NamedLogger& namedLogger(std::string_view loggerName) {
  State& s = state();
  if (!s.loggers) s.loggers = std::make_unique<LruCache<std::string, NamedLogger*>>(kCacheCapacity);
  // The cache holds plain pointers to loggers the facility owns. An evicted name only loses the
  // shortcut and is looked up again on its next use.
  return *s.loggers->putIfAbsent(std::string(loggerName),
                                 [&] { return &LoggingFacility::logger(loggerName); });
}

// Carries one call's arguments to coreLog without copying them. The views and pointers refer to
// the caller's variables, so a CoreCall must not outlive the call. A null pointer means that the
// caller has no such value, and copyOf treats it like an empty optional.
struct CoreCall {
  std::string_view loggerName;
  int numericLevel;
  std::string_view message;
  const std::optional<Json>* context = nullptr;
  const std::optional<std::string>* method = nullptr;
  const std::optional<Json>* data = nullptr;
  const std::optional<LogError>* error = nullptr;
  bool report = false;
  const std::optional<std::string>* scopeTag = nullptr;
  const std::optional<StackTrace>* stackTrace = nullptr;
  bool suppressPrinter = false;
};

// The payload of the last entry when nobody kept it (the common case once it is printed), so a
// printed call allocates none; otherwise a new one.
std::shared_ptr<LogMessage> freshPayload() {
  thread_local std::shared_ptr<LogMessage> last;
  // A count of 1 means that only this variable still holds the payload. If a sink kept the last
  // entry, or one is still on its way, the count is higher and a new payload is made.
  if (last && last.use_count() == 1) {
    LogMessage& reused = *last;
    // A field missing from these resets would carry its value into the next entry, unless coreLog
    // assigns it anyway, as it does with the time. New fields of LogMessage need the same care.
    reused.message.clear();
    reused.data.reset();
    reused.callerType.clear();
    reused.method.reset();
    reused.callStack.reset();
    reused.context.reset();
    reused.scopeTag.reset();
    reused.reportToCrashReporting = false;
    return last;
  }
  last = std::make_shared<LogMessage>();
  return last;
}

template <typename T>
std::optional<T> copyOf(const std::optional<T>* value) {
  return value ? *value : std::nullopt;
}

// The tests run from cheap to costly: is there a sink, does the logger's level allow it, and only
// then are the stack and the payload made.
void coreLog(const CoreCall& call) {
  if (!hasEligibleSink(call.numericLevel, call.report, call.suppressPrinter)) return;
  NamedLogger& logger = namedLogger(call.loggerName);
  if (!logger.isLoggable(call.numericLevel)) return;

  const bool hasMethod = call.method && call.method->has_value();
  // Innermost frames skipped: StackTrace::current itself is left out already; this function
  // stays, and the caller search passes over the logger's own frames anyway.
  std::optional<StackTrace> callStack;
  // The stack serves to find the caller, so it is not captured when the call already names its
  // method.
  if (state().capture && !hasMethod) callStack = StackTrace::current();

  // Read once, so payload and entry carry the same time.
  const LogTime now = LoggingFacility::now();
  std::shared_ptr<LogMessage> payload = freshPayload();
  payload->message.assign(call.message);
  payload->data = copyOf(call.data);
  payload->callerType.assign(call.loggerName);
  payload->method = copyOf(call.method);
  payload->callStack = std::move(callStack);
  payload->context = copyOf(call.context);
  payload->time = now;
  payload->scopeTag = copyOf(call.scopeTag);
  payload->reportToCrashReporting = call.report;

  LogEntry entry;
  // Returns to the level the caller gave, as each level's number maps back to itself: warning
  // becomes 900 and then warning again.
  entry.level = logLevelFromLoggingLevel(call.numericLevel);
  entry.message = payload->message;
  entry.loggerName = payload->callerType;
  entry.time = now;
  entry.error = copyOf(call.error);
  entry.stackTrace = copyOf(call.stackTrace);
  entry.scopeTag = payload->scopeTag;
  // Moved last, because the lines above still read from the payload.
  entry.object = std::move(payload);
  handleEntry(std::move(entry), call.report, call.suppressPrinter);
}

// Records other components publish through the logging facility: printed, never reported.
void handleLogRecord(const LogRecord& record) {
  if (state().mode == LogMode::disabled) return;
  if (!hasEligibleSink(record.level, false, false)) return;
  LogEntry entry;
  // Copying the record can throw, for instance when memory runs out; the record is then dropped
  // and the publisher is not disturbed.
  try {
    entry.level = logLevelFromLoggingLevel(record.level);
    entry.message = record.message;
    // The record's object has its own field; entry.object stays empty, as there is no LogMessage
    // behind a facility record.
    entry.recordObject = record.object;
    entry.loggerName = record.loggerName;
    entry.time = record.time;
    entry.error = record.error;
    entry.stackTrace = record.stackTrace;
  } catch (...) {
    return;
  }
  handleEntry(std::move(entry), false, false);
}

}  // namespace

LogMessage LogMessage::copyWithMessage(std::string newMessage) const {
  LogMessage copy = *this;
  copy.message = std::move(newMessage);
  return copy;
}

// Swaps the payload only: a different message in the new object is not carried over to the entry's
// own message.
LogEntry LogEntry::copyWithObject(std::shared_ptr<const LogMessage> newObject) const {
  LogEntry copy = *this;
  copy.object = std::move(newObject);
  return copy;
}

// May be called again to change the mode or capture setting. Each call also empties the hook
// lists, so hooks have to be added after it. The Qt handler and the facility are set up on the
// first call only.
void TazelLogger::init(LogMode mode, bool captureStackTrace) {
  State& s = state();
  s.mode = mode;
  s.capture = captureStackTrace;
  // The first call always installs the automatic printer, so a custom one has to be set after it.
  // Later calls keep the current printer unless it is null.
  if (!(s.initialized && s.printer)) s.printer = LogPrinterPresets::automatic();
  s.interceptors.clear();
  s.sanitizers.clear();
  if (!s.loggers) s.loggers = std::make_unique<LruCache<std::string, NamedLogger*>>(kCacheCapacity);
  if (s.initialized) return;
  // Set before the steps below, so that an entry raised by one of them does not start init()
  // again.
  s.initialized = true;
  installQtMessageHandler();
  LoggingFacility::setHierarchicalLoggingEnabled(true);
  // Loggers without a level of their own inherit this 0, which lies below trace at 300.
  LoggingFacility::root().setLevel(0);
  if (!s.subscribed) {
    s.subscribed = true;
    // Attached to the root, which every record reaches on its way up the tree.
    LoggingFacility::root().listen(handleLogRecord);
  }
}

void TazelLogger::entry(std::string_view loggerName, LogLevel level, std::string_view message,
                        const LogOptions& options) {
  if (state().mode == LogMode::disabled) return;
  ensureInitialized();
  const bool report = level >= LogLevel::warning;
  // Below warning the printer is the only sink for such an entry, and silent mode turns it off.
  if (!report && state().mode == LogMode::silent) return;
  CoreCall call{loggerName, toLoggingLevel(level), message};
  call.method = &options.method;
  call.data = &options.data;
  call.report = report;
  coreLog(call);
}

void TazelLogger::errorEntry(std::string_view loggerName, std::string_view message,
                             const ErrorLogOptions& options) {
  if (state().mode == LogMode::disabled) return;
  ensureInitialized();
  CoreCall call{loggerName, toLoggingLevel(LogLevel::error), message};
  call.method = &options.method;
  call.data = &options.data;
  call.error = &options.error;
  call.stackTrace = &options.stackTrace;
  // Errors are reported unless the caller opts out. Even then the diagnostic sink and the printer
  // still get them.
  call.report = !options.skipCrashReporting;
  coreLog(call);
}

void TazelLogger::stopwatchEntry(std::string_view loggerName, std::string_view message,
                                 std::chrono::microseconds elapsed) {
  if (state().mode == LogMode::disabled) return;
  ensureInitialized();
  if (state().mode == LogMode::silent) return;
  // The text is only built once the call can reach the printer.
  if (!hasEligibleSink(toLoggingLevel(LogLevel::info), false, false)) return;
  std::string text(message);
  text += " (";
  // Whole milliseconds, cut and not rounded: 1999 microseconds show as 1ms.
  text += std::to_string(elapsed.count() / 1000);
  text += "ms)";
  // The call holds only a view of the text, which lives until coreLog returns.
  coreLog(CoreCall{loggerName, toLoggingLevel(LogLevel::info), text});
}

std::shared_ptr<ScopedLogger> TazelLogger::scopedLogger(std::string_view loggerName,
                                                        const LoggerOptions& options) {
  State& s = state();
  if (!s.scoped) {
    s.scoped =
        std::make_unique<LruCache<std::string, std::shared_ptr<ScopedLogger>>>(kCacheCapacity);
  }
  // Callers with the same name and options share one logger while it stays in the cache. Holders
  // of the shared pointer keep theirs after it has been evicted.
  return s.scoped->putIfAbsent(options.cacheKey(loggerName), [&] {
    return std::make_shared<ScopedLogger>(std::string(loggerName), options);
  });
}

void TazelLogger::logScoped(std::string_view loggerName, LogLevel level, std::string_view message,
                            const ScopedCall& scoped) {
  if (state().mode == LogMode::disabled) return;
  ensureInitialized();
  // In silent mode a scoped entry goes on only if it asks for a crash report.
  if (state().mode == LogMode::silent && !scoped.reportToCrashReporting) return;
  CoreCall call{loggerName, toLoggingLevel(level), message};
  call.context = &scoped.context;
  call.data = &scoped.data;
  call.error = &scoped.error;
  call.report = scoped.reportToCrashReporting;
  call.scopeTag = &scoped.scopeTag;
  call.stackTrace = &scoped.stackTrace;
  call.suppressPrinter = scoped.suppressPrinter;
  coreLog(call);
}

LogMode TazelLogger::mode() {
  return state().mode;
}
bool TazelLogger::captureStackTrace() {
  return state().capture;
}
bool TazelLogger::isInitialized() {
  return state().initialized;
}

void TazelLogger::setCrashReportingDelegate(std::shared_ptr<CrashReportingDelegate> delegate) {
  state().delegate = std::move(delegate);
}
std::shared_ptr<CrashReportingDelegate> TazelLogger::crashReportingDelegate() {
  return state().delegate;
}
void TazelLogger::setDiagnosticSink(std::shared_ptr<LogPrinter> sink) {
  state().diagnostics = std::move(sink);
}

// Writes to the diagnostic sink alone, at any level, past interceptors, printer and crash
// reporting. It does not start init(). During the delivery of another entry it returns at once and
// does not count as a drop.
void TazelLogger::diagnosticEntry(std::string_view loggerName, LogLevel level,
                                  std::string_view message) {
  State& s = state();
  if (s.mode == LogMode::disabled || !s.diagnostics || s.delivering) return;
  LogEntry entry;
  entry.level = level;
  entry.message = std::string(message);
  entry.loggerName = std::string(loggerName);
  entry.time = LoggingFacility::now();
  // Keeps a sanitizer or sink that logs from coming back in here.
  DeliveryGuard guard;
  // The same sanitizers as every other entry: what they refuse is not written.
  for (const LogHook& hook : s.sanitizers) {
    std::optional<LogEntry> result;
    try {
      result = hook(entry);
    } catch (...) {
      return;
    }
    if (!result) return;
    // No synchronize() here, since this entry is built without a payload.
    entry = std::move(*result);
  }
  try {
    s.diagnostics->log(entry);
  } catch (...) {
  }
}

// A null printer stops console output until the next init(), which then installs the automatic
// one.
void TazelLogger::setPrinter(std::shared_ptr<LogPrinter> printer) {
  state().printer = std::move(printer);
}
std::shared_ptr<LogPrinter> TazelLogger::printer() {
  return state().printer;
}
// Returns the live list: changes apply to the next entry, and init() empties it.
std::vector<LogHook>& TazelLogger::interceptors() {
  return state().interceptors;
}
std::vector<LogHook>& TazelLogger::sanitizers() {
  return state().sanitizers;
}

// Lists what the cache holds now; the facility may know more loggers than that.
std::vector<std::string> TazelLogger::cachedLoggerNames() {
  const State& s = state();
  return s.loggers ? s.loggers->keys() : std::vector<std::string>{};
}

std::vector<std::string> TazelLogger::cachedScopedLoggerKeys() {
  const State& s = state();
  return s.scoped ? s.scoped->keys() : std::vector<std::string>{};
}

// Puts State back to its starting values except for subscribed, since the root listener is still
// attached. Loggers and levels in the facility stay as they are, and so does the Qt handler.
void TazelLogger::resetForTesting() {
  State& s = state();
  s.mode = LogMode::enabled;
  s.capture = true;
  s.initialized = false;
  s.printer.reset();
  s.delegate.reset();
  s.diagnostics.reset();
  s.interceptors.clear();
  s.sanitizers.clear();
  s.loggers.reset();
  s.scoped.reset();
  s.delivering = false;
  s.droppedWhileDelivering = false;
  s.warnedOfDrops = false;
}

}  // namespace meridale
