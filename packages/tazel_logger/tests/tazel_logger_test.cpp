/*
 * Checks the static logger facade from a call to its sinks. An entry is first weighed against the
 * current mode, then passes through interceptors and sanitizers that may change or drop it, and
 * what is left goes to the printer and, for warnings and errors, to the crash reporting delegate.
 * Records from the logging facility are printed as well but not reported. Mode, hooks, sinks and
 * the logger cache are shared by all calls, so the fixture resets the facade around each test, and
 * tests with tables that need a fresh state reset it per row.
 */
#include <gtest/gtest.h>

#include "logger_fixture.h"
#include "tazel_logger/tazel_logger.h"

namespace meridale {
namespace sample {
class AppManager {};
}  // namespace sample

namespace {

using testing::LoggerTest;

// The kinds of call that the mode table combines with each mode; errorSkip is an error that asks
// not to be reported.
enum class Call { debug, info, stopwatch, warning, error, errorSkip };

// Turns a table value into a real call, since the facade's methods are templates and cannot be
// stored in the table directly.
void make(Call call) {
  switch (call) {
    case Call::debug:
      TazelLogger::debug<sample::AppManager>("m");
      break;
    case Call::info:
      TazelLogger::info<sample::AppManager>("m");
      break;
    case Call::stopwatch:
      TazelLogger::stopwatch<sample::AppManager>("m", std::chrono::microseconds(5000));
      break;
    case Call::warning:
      TazelLogger::warning<sample::AppManager>("m");
      break;
    case Call::error:
      TazelLogger::error<sample::AppManager>("m");
      break;
    case Call::errorSkip:
      TazelLogger::error<sample::AppManager>("m", {.skipCrashReporting = true});
      break;
  }
}

// `breadcrumbs` counts the delegate's log() calls and `recordedErrors` its recordError() calls.
struct ModeCase {
  LogMode mode;
  Call call;
  bool printed;
  int breadcrumbs;
  int recordedErrors;
};

// Printing depends on the mode alone, reporting on the kind of call as well: a warning leaves a
// breadcrumb and an error is recorded, in enabled and silent mode alike. Disabled stops both
// sinks.
TEST_F(LoggerTest, ModeDecidesWhichSinksAnEntryReaches) {
  const ModeCase cases[] = {
      {LogMode::enabled, Call::debug, true, 0, 0},
      {LogMode::enabled, Call::info, true, 0, 0},
      {LogMode::enabled, Call::stopwatch, true, 0, 0},
      {LogMode::enabled, Call::warning, true, 1, 0},
      {LogMode::enabled, Call::error, true, 0, 1},
      {LogMode::enabled, Call::errorSkip, true, 0, 0},
      {LogMode::silent, Call::debug, false, 0, 0},
      {LogMode::silent, Call::info, false, 0, 0},
      {LogMode::silent, Call::stopwatch, false, 0, 0},
      {LogMode::silent, Call::warning, false, 1, 0},
      {LogMode::silent, Call::error, false, 0, 1},
      {LogMode::silent, Call::errorSkip, false, 0, 0},
      {LogMode::disabled, Call::debug, false, 0, 0},
      {LogMode::disabled, Call::warning, false, 0, 0},
      {LogMode::disabled, Call::error, false, 0, 0},
  };
  for (const auto& c : cases) {
    // The call is shown by its position in the enum, counted from 0, so "call 5" in a failure
    // means errorSkip.
    SCOPED_TRACE(toString(c.mode) + " call " + std::to_string(static_cast<int>(c.call)));
    TazelLogger::resetForTesting();
    // The recording sinks belong to the fixture and survive the facade's reset, so they are
    // emptied by hand for each row.
    printer->entries.clear();
    delegate->errors.clear();
    delegate->logs.clear();
    start(c.mode);
    make(c.call);
    EXPECT_EQ(printer->entries.size(), c.printed ? 1u : 0u);
    EXPECT_EQ(delegate->logs.size(), static_cast<std::size_t>(c.breadcrumbs));
    EXPECT_EQ(delegate->errors.size(), static_cast<std::size_t>(c.recordedErrors));
  }
}

// Leaves out start(), so the facade is uninitialised until the debug call. That call sets it up
// with enabled mode, stack capture on and a default printer.
TEST_F(LoggerTest, FirstCallInitialisesWithTheDefaults) {
  EXPECT_FALSE(TazelLogger::isInitialized());
  TazelLogger::debug("before any init");
  EXPECT_TRUE(TazelLogger::isInitialized());
  EXPECT_EQ(TazelLogger::mode(), LogMode::enabled);
  EXPECT_TRUE(TazelLogger::captureStackTrace());
  EXPECT_NE(TazelLogger::printer(), nullptr);
}

// In silent mode the printer is out, and without a delegate nobody is left to receive even an
// error.
TEST_F(LoggerTest, SilentWithoutDelegateDoesNothingAtAll) {
  start(LogMode::silent, true, /*withDelegate=*/false);
  TazelLogger::warning("w");
  TazelLogger::error("e", {.error = LogError::text("boom")});
  EXPECT_TRUE(printer->entries.empty());
  EXPECT_TRUE(TazelLogger::cachedLoggerNames().empty());  // stopped before the logger lookup
}

// Without an error object the message serves as both error and reason. With one, the object is
// passed on and the message remains the reason.
TEST_F(LoggerTest, ErrorDispatchCarriesErrorStackFatalAndReason) {
  start(LogMode::enabled);
  TazelLogger::error("no exception");
  const StackTrace trace({"frame"});
  TazelLogger::error("with exception",
                     {.error = LogError{"StateError", "bad"}, .stackTrace = trace});
  ASSERT_EQ(delegate->errors.size(), 2u);
  EXPECT_EQ(delegate->errors[0].error.message, "no exception");
  EXPECT_EQ(delegate->errors[0].reason, "no exception");
  EXPECT_FALSE(delegate->errors[0].fatal);
  // A stack trace that the caller did not give is absent here, although capture is on: the
  // captured call stack is not passed off as the error's own.
  EXPECT_FALSE(delegate->errors[0].stackTrace);
  EXPECT_EQ(delegate->errors[1].error, (LogError{"StateError", "bad"}));
  EXPECT_EQ(delegate->errors[1].stackTrace->frames(), trace.frames());
  EXPECT_EQ(delegate->errors[1].reason, "with exception");

  // A fatal record would reach recordError with fatal on; only hooks can raise an entry's level.
  TazelLogger::interceptors().push_back([](const LogEntry& e) {
    LogEntry raised = e;
    raised.level = LogLevel::fatal;
    return std::optional<LogEntry>(raised);
  });
  // Logged as an error but raised by the hook, so the level seen by the delegate is the one after
  // the hooks have run.
  TazelLogger::error("fatal");
  ASSERT_EQ(delegate->errors.size(), 3u);
  EXPECT_TRUE(delegate->errors[2].fatal);
}

// The type argument supplies both the logger name and the payload's caller type. Without one the
// name is "dynamic".
TEST_F(LoggerTest, EntryCarriesPayloadAndLoggerName) {
  start(LogMode::enabled);
  TazelLogger::info<sample::AppManager>("hello", {.data = Json{{"k", 1}}, .method = "init"});
  TazelLogger::info("anonymous");
  ASSERT_EQ(printer->entries.size(), 2u);
  const LogEntry& entry = printer->entries[0];
  EXPECT_EQ(entry.level, LogLevel::info);
  EXPECT_EQ(entry.loggerName, "AppManager");
  // The fixture's fixed clock makes exact comparison possible, for the entry as well as for its
  // payload.
  EXPECT_EQ(entry.time, LogTime(fixedClock().now()));
  ASSERT_TRUE(entry.object);
  EXPECT_EQ(entry.object->message, "hello");
  EXPECT_EQ(entry.object->callerType, "AppManager");
  EXPECT_EQ(entry.object->method, "init");
  EXPECT_EQ(entry.object->data, (Json{{"k", 1}}));
  EXPECT_EQ(entry.object->time, LogTime(fixedClock().now()));
  // Info entries are not marked for crash reporting, unlike the warnings in the next test.
  EXPECT_FALSE(entry.object->reportToCrashReporting);
  EXPECT_EQ(printer->entries[1].loggerName, "dynamic");
}

// A stack is taken only if capture is on and the caller gave no method; either condition alone is
// not enough.
TEST_F(LoggerTest, CallStackIsCapturedOnlyWithCaptureOnAndNoMethod) {
  struct Case {
    bool capture;
    std::optional<std::string> method;
    bool captured;
  };
  for (const auto& c : {Case{true, std::nullopt, true}, Case{true, "run", false},
                        Case{false, std::nullopt, false}}) {
    TazelLogger::resetForTesting();
    printer->entries.clear();
    start(LogMode::enabled, c.capture);
    TazelLogger::warning("m", {.method = c.method});
    ASSERT_EQ(printer->entries.size(), 1u);
    EXPECT_EQ(printer->entries[0].object->callStack.has_value(), c.captured);
    // The mark for crash reporting does not depend on whether a stack was captured.
    EXPECT_TRUE(printer->entries[0].object->reportToCrashReporting);
  }
}

// The duration is cut, not rounded: 1999 microseconds show as 1ms, and 999 as 0ms. The entry
// itself is an info entry.
TEST_F(LoggerTest, StopwatchShowsTruncatedWholeMilliseconds) {
  start(LogMode::enabled);
  TazelLogger::stopwatch("load", std::chrono::microseconds(1999));
  TazelLogger::stopwatch("load", std::chrono::microseconds(999));
  TazelLogger::stopwatch("load", std::chrono::microseconds(12'000));
  ASSERT_EQ(printer->entries.size(), 3u);
  EXPECT_EQ(printer->entries[0].message, "load (1ms)");
  EXPECT_EQ(printer->entries[1].message, "load (0ms)");
  EXPECT_EQ(printer->entries[2].message, "load (12ms)");
  EXPECT_EQ(printer->entries[0].level, LogLevel::info);
}

// Together with the one in start(), init() runs three times here. The printer survives, the hooks
// are cleared and the last capture setting holds.
TEST_F(LoggerTest, SecondInitKeepsPrinterResetsHooksAndSubscribesOnce) {
  start(LogMode::enabled);
  TazelLogger::interceptors().push_back([](const LogEntry& e) { return std::optional(e); });
  TazelLogger::init(LogMode::silent, false);
  TazelLogger::init(LogMode::enabled, false);
  EXPECT_EQ(TazelLogger::printer(), printer);
  EXPECT_TRUE(TazelLogger::interceptors().empty());
  EXPECT_FALSE(TazelLogger::captureStackTrace());
  // Each extra subscription to the facility would print the record once more, so a single entry
  // shows that repeated init() calls do not add one.
  LoggingFacility::logger("other").log(800, "record");
  EXPECT_EQ(printer->entries.size(), 1u);
}

// Numbers between the named levels go to the next level up: 1001 is fatal and 450 is debug. Even
// fatal records leave the delegate untouched.
TEST_F(LoggerTest, FacilityRecordsArePrintedNeverReported) {
  struct Case {
    int level;
    LogLevel expected;
  };
  start(LogMode::enabled);
  const Case cases[] = {{1200, LogLevel::fatal},
                        {1001, LogLevel::fatal},
                        {1000, LogLevel::error},
                        {450, LogLevel::debug},
                        {0, LogLevel::trace}};
  for (const auto& c : cases) {
    printer->entries.clear();
    LoggingFacility::logger("net.http")
        .log(c.level, "rec", Json{{"a", 1}}, LogError::text("cause"));
    ASSERT_EQ(printer->entries.size(), 1u) << c.level;
    const LogEntry& entry = printer->entries[0];
    EXPECT_EQ(entry.level, c.expected) << c.level;
    EXPECT_EQ(entry.loggerName, "net.http");
    EXPECT_EQ(entry.message, "rec");
    // A facility record has no payload; its data arrives in recordObject instead.
    EXPECT_FALSE(entry.object);
    EXPECT_EQ(entry.recordObject, (Json{{"a", 1}}));
    EXPECT_EQ(entry.error, LogError::text("cause"));
  }
  EXPECT_TRUE(delegate->errors.empty());
  EXPECT_TRUE(delegate->logs.empty());

  // Only enabled mode prints facility records. The single entry counted afterwards is the one from
  // the last table row.
  for (LogMode mode : {LogMode::silent, LogMode::disabled}) {
    TazelLogger::init(mode);
    LoggingFacility::logger("net").log(1200, "dropped");
  }
  EXPECT_EQ(printer->entries.size(), 1u);
}

// The hooks are added step by step to live lists, so each stage runs with the hooks of the stages
// before it until they are cleared.
TEST_F(LoggerTest, HooksDropRewriteAndFailAsSpecified) {
  start(LogMode::enabled);
  auto& interceptors = TazelLogger::interceptors();
  auto& sanitizers = TazelLogger::sanitizers();

  // A failing interceptor is passed over; a rewrite of the message reaches the payload.
  interceptors.push_back(
      [](const LogEntry&) -> std::optional<LogEntry> { throw std::runtime_error("x"); });
  interceptors.push_back([](const LogEntry& e) {
    LogEntry copy = e;
    copy.message = "[redacted]";
    return std::optional(copy);
  });
  // The first interceptor throws and is skipped, and the second still runs. The new text must
  // reach printer, payload and delegate alike, or the secret would remain in one of them.
  TazelLogger::warning("secret");
  ASSERT_EQ(printer->entries.size(), 1u);
  EXPECT_EQ(printer->entries[0].message, "[redacted]");
  EXPECT_EQ(printer->entries[0].object->message, "[redacted]");
  EXPECT_EQ(delegate->logs, std::vector<std::string>{"[redacted]"});

  // An interceptor giving nothing drops the entry before crash reporting.
  interceptors.push_back([](const LogEntry&) { return std::optional<LogEntry>(); });
  // The counts stay at the values left by the earlier warning, which shows that neither sink saw
  // this entry.
  TazelLogger::error("dropped");
  EXPECT_EQ(printer->entries.size(), 1u);
  EXPECT_TRUE(delegate->errors.empty());

  // A failing sanitizer drops the entry too.
  interceptors.clear();
  // A sanitizer that throws is treated more strictly than an interceptor: the entry is dropped
  // rather than passed on unsanitised. The interceptors were cleared, so only this hook can be the
  // cause.
  sanitizers.push_back(
      [](const LogEntry&) -> std::optional<LogEntry> { throw std::runtime_error("x"); });
  TazelLogger::error("dropped");
  EXPECT_EQ(printer->entries.size(), 1u);
  EXPECT_TRUE(delegate->errors.empty());
}

// The warning and the error use different delegate methods, so both of its failure paths are
// covered along with the printer's. Logging must not throw into the calling code.
TEST_F(LoggerTest, FailingPrinterAndDelegateAreSwallowed) {
  start(LogMode::enabled);
  printer->fail = true;
  delegate->fail = true;
  EXPECT_NO_THROW(TazelLogger::warning("w"));
  EXPECT_NO_THROW(TazelLogger::error("e"));
}

// Sinks and hooks that log: what they raise while an entry is delivered is dropped, and one
// warning says so, however many entries follow.
TEST_F(LoggerTest, EntriesRaisedWhileDeliveringAreDroppedWithOneWarning) {
  // Answers each report with another log call of the same kind, which would recurse without end if
  // nested entries were delivered.
  class LoggingDelegate final : public CrashReportingDelegate {
   public:
    int calls = 0;
    void recordError(const LogError&, const std::optional<StackTrace>&, bool,
                     const std::string&) override {
      ++calls;
      TazelLogger::error("reported");
    }
    void log(const std::string&) override {
      ++calls;
      TazelLogger::warning("breadcrumb");
    }
  };
  // Logs from inside log(), so each of the three rounds has at least one nested entry.
  class LoggingPrinter final : public LogPrinter {
   public:
    std::vector<std::string> messages;
    void log(const LogEntry& entry) override {
      messages.push_back(entry.message);
      TazelLogger::info("printed");
    }
  };
  // Round 0 has only the logging printer, round 1 adds the logging delegate and round 2 adds an
  // interceptor that logs.
  for (int sink = 0; sink < 3; ++sink) {
    SCOPED_TRACE(sink);
    TazelLogger::resetForTesting();
    auto loggingPrinter = std::make_shared<LoggingPrinter>();
    auto loggingDelegate = std::make_shared<LoggingDelegate>();
    TazelLogger::init(LogMode::enabled);
    TazelLogger::setPrinter(loggingPrinter);
    if (sink == 1) TazelLogger::setCrashReportingDelegate(loggingDelegate);
    if (sink == 2) {
      TazelLogger::interceptors().push_back([](const LogEntry& e) {
        TazelLogger::debug("intercepted");
        return std::optional(e);
      });
    }
    TazelLogger::error("first");
    TazelLogger::error("second");
    // The warning follows the entry during which the first nested call was dropped, so it stands
    // between "first" and "second". The nested calls made during "second" add no further warning.
    ASSERT_EQ(loggingPrinter->messages.size(), 3u);
    EXPECT_EQ(loggingPrinter->messages[0], "first");
    EXPECT_TRUE(loggingPrinter->messages[1].starts_with("A log entry raised while another"));
    EXPECT_EQ(loggingPrinter->messages[2], "second");
    // The delegate heard both errors and the warning, and nothing it logged itself.
    if (sink == 1) {
      // One recordError() for each of the two errors, and one breadcrumb for the warning.
      EXPECT_EQ(loggingDelegate->calls, 3);
    }
  }
}

// The cache holds 256 names. L0 to L255 fill it, the second use of L0 moves it to the end, and
// L256 then evicts L1, leaving L2 to L255, L0, L256.
TEST_F(LoggerTest, LoggerCacheEvictsTheLeastRecentlyUsedName) {
  // Stack capture is not needed here, and leaving it off saves a capture for each of the 258
  // entries.
  start(LogMode::enabled, /*capture=*/false);
  for (int i = 0; i < 256; ++i) {
    std::string name = "L";
    name += std::to_string(i);
    TazelLogger::entry(name, LogLevel::info, "m", {});
  }
  TazelLogger::entry("L0", LogLevel::info, "m", {});  // L0 becomes the most recently used
  TazelLogger::entry("L256", LogLevel::info, "m", {});
  const auto names = TazelLogger::cachedLoggerNames();
  ASSERT_EQ(names.size(), 256u);
  EXPECT_EQ(names.front(), "L2");  // L1 went first
  EXPECT_EQ(names[names.size() - 2], "L0");
  EXPECT_EQ(names.back(), "L256");
}

// The facade honours a level set on the facility's logger of the same name. At 900 the info entry,
// with 800, is stopped and the warning, with 900, just passes.
TEST_F(LoggerTest, NamedLoggerLevelStopsTheEntry) {
  start(LogMode::enabled);
  ASSERT_TRUE(LoggingFacility::logger("Quiet").setLevel(900));
  TazelLogger::entry("Quiet", LogLevel::info, "dropped", {});
  TazelLogger::entry("Quiet", LogLevel::warning, "kept", {});
  ASSERT_EQ(printer->entries.size(), 1u);
  EXPECT_EQ(printer->entries[0].message, "kept");
  // Removes the level again, so the setting on this name does not linger after the test.
  LoggingFacility::logger("Quiet").setLevel(std::nullopt);
}

}  // namespace
}  // namespace meridale
