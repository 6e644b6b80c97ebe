/*
 * Checks loggers that carry their own options, and the mixin that gives a class its logging
 * methods. Options are compared as values and turned into cache keys, so equal options for one
 * class lead to the same logger. Entries from such a logger pass through the shared facade, whose
 * mode applies together with the logger's own mode, level and reporting options. The fixture's
 * recording sinks show what was printed and what was reported.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "logger_fixture.h"
#include "tazel_logger/tazel_logger.h"
#include "tazel_logger/tazel_logger_mixin.h"

namespace meridale {
namespace sample {
class AuthService {};
class OtherService {};

// Passing the class itself to the mixin is what makes its entries appear under the name
// "AppManager".
class AppManager : public TazelLoggerMixin<AppManager> {
 public:
  void run() {
    logDebug("d");
    logInfo("i", Json{{"k", 1}}, "run");
    logWarning("w");
    logError("e", LogError::text("boom"));
    logStopwatch("s", std::chrono::microseconds(2500));
  }
};

// Gives the mixin no type, so its entries fall under the name "dynamic".
class LocationManager : public TazelLoggerMixin<> {
 public:
  void run() { logInfo("i"); }
};
}  // namespace sample

namespace {

using testing::LoggerTest;

const LoggerOptions kReleaseAuth{.tag = "releaseAuthSession"};

// Equality, hash and cache key must agree on the fields. If one left out skipCrashReporting, two
// loggers that report differently could be taken for one.
TEST(LoggerOptions, ValueTextAndCacheKey) {
  const LoggerOptions a{.mode = LogMode::silent, .minLevel = LogLevel::warning, .tag = "t"};
  LoggerOptions b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  b.skipCrashReporting = true;
  EXPECT_FALSE(a == b);
  // The second `a` is a duplicate and is absorbed, while `b` differs in one field, so two elements
  // remain.
  EXPECT_EQ(std::unordered_set<LoggerOptions>({a, b, a}).size(), 2u);

  EXPECT_EQ(kReleaseAuth.toString(),
            "LoggerOptions(mode: LogMode.enabled, minLevel: null, tag: releaseAuthSession, "
            "skipCrashReporting: false)");
  EXPECT_EQ(a.toString(),
            "LoggerOptions(mode: LogMode.silent, minLevel: LogLevel.warning, tag: t, "
            "skipCrashReporting: false)");
  EXPECT_EQ(kReleaseAuth.cacheKey("dynamic"),
            "dynamic|m=enabled|l=null|t=releaseAuthSession|s=false");
  EXPECT_EQ(b.cacheKey("X"), "X|m=silent|l=warning|t=t|s=true");
  EXPECT_EQ(LoggerOptions{}.cacheKey("X"), "X|m=enabled|l=null|t=null|s=false");
}

// The key joins the class name with the options, so a change in either gives another logger.
TEST_F(LoggerTest, WithOptionsSharesOneLoggerPerClassAndOptions) {
  auto first = TazelLogger::withOptions(kReleaseAuth);
  EXPECT_EQ(TazelLogger::withOptions(LoggerOptions{.tag = "releaseAuthSession"}), first);
  EXPECT_NE(TazelLogger::withOptions<sample::AuthService>(kReleaseAuth), first);
  EXPECT_NE(TazelLogger::withOptions(LoggerOptions{.tag = "other"}), first);
  // The front is the least recently used key. The first logger was looked up before the ones for
  // AuthService and "other", so it stands there.
  EXPECT_EQ(TazelLogger::cachedScopedLoggerKeys().front(),
            "dynamic|m=enabled|l=null|t=releaseAuthSession|s=false");
  EXPECT_EQ(first->mode(), LogMode::enabled);
  EXPECT_EQ(first->options(), kReleaseAuth);

  first->context()["flow"] = "x";
  // These 256 new keys push the first logger out of the cache. Asking for it again makes a new
  // one, and the context stored on the old one is gone.
  for (int i = 0; i < 256; ++i) TazelLogger::withOptions(LoggerOptions{.tag = std::to_string(i)});
  auto remade = TazelLogger::withOptions(kReleaseAuth);
  EXPECT_NE(remade, first);
  EXPECT_TRUE(remade->context().empty());
}

TEST_F(LoggerTest, ScopedEntriesCarryTagPrefixScopeTagAndContext) {
  start(LogMode::enabled);
  auto scoped = TazelLogger::withOptions<sample::AuthService>(kReleaseAuth);
  scoped->info("plain", Json{{"k", 1}});
  // The context is read when an entry is made: the earlier entry has none, and the error below
  // carries the attempt.
  scoped->context()["attempt"] = 2;
  // The tag prefix becomes part of the message, so the reason given to the delegate contains it
  // too.
  scoped->error("failed", LogError::text("boom"), StackTrace({"f"}));

  ASSERT_EQ(printer->entries.size(), 2u);
  const LogEntry& info = printer->entries[0];
  EXPECT_EQ(info.message, "[releaseAuthSession] plain");
  EXPECT_EQ(info.loggerName, "AuthService");
  EXPECT_EQ(info.scopeTag, "releaseAuthSession");
  EXPECT_EQ(info.object->scopeTag, "releaseAuthSession");
  EXPECT_FALSE(info.object->context);  // an empty context is not passed
  EXPECT_EQ(info.object->data, (Json{{"k", 1}}));
  EXPECT_FALSE(info.object->reportToCrashReporting);
  EXPECT_TRUE(info.object->callStack);  // no method: captured

  const LogEntry& error = printer->entries[1];
  EXPECT_EQ(error.object->context, (Json{{"attempt", 2}}));
  EXPECT_EQ(error.error, LogError::text("boom"));
  ASSERT_EQ(delegate->errors.size(), 1u);
  EXPECT_EQ(delegate->errors[0].reason, "[releaseAuthSession] failed");
}

// Silent mode keeps entries from the printer but still passes warnings and errors to the delegate;
// the info entry reaches neither.
TEST_F(LoggerTest, ScopedLoggerInSilentAndDisabledFacade) {
  start(LogMode::silent);
  auto scoped = TazelLogger::withOptions(kReleaseAuth);
  scoped->info("i");
  scoped->warning("w");
  scoped->error("e");
  EXPECT_TRUE(printer->entries.empty());
  EXPECT_EQ(delegate->logs, std::vector<std::string>{"[releaseAuthSession] w"});
  ASSERT_EQ(delegate->errors.size(), 1u);
  EXPECT_EQ(delegate->errors[0].reason, "[releaseAuthSession] e");
  // No error object was given, so the prefixed message stands in as the error.
  EXPECT_EQ(delegate->errors[0].error.message, "[releaseAuthSession] e");

  // The logger made earlier follows the facade's current mode, so it now goes quiet and the counts
  // stay as they were.
  TazelLogger::init(LogMode::disabled);
  scoped->warning("w");
  scoped->error("e");
  EXPECT_EQ(delegate->logs.size(), 1u);
  EXPECT_EQ(delegate->errors.size(), 1u);
}

// The facade is fully enabled, so each restriction comes from the options. The disabled logger and
// the one below its minimum level reach no sink, skipCrashReporting leaves only the printer, and
// silent leaves only the delegate.
TEST_F(LoggerTest, ScopedOptionsNarrowTheEntries) {
  start(LogMode::enabled);
  TazelLogger::withOptions(LoggerOptions{.mode = LogMode::disabled})->error("x");
  TazelLogger::withOptions(LoggerOptions{.minLevel = LogLevel::error})->warning("below");
  TazelLogger::withOptions(LoggerOptions{.skipCrashReporting = true})->error("unreported");
  TazelLogger::withOptions(LoggerOptions{.mode = LogMode::silent})->warning("reported only");
  ASSERT_EQ(printer->entries.size(), 1u);
  EXPECT_EQ(printer->entries[0].message, "unreported");  // no tag: message unchanged
  EXPECT_TRUE(delegate->errors.empty());
  EXPECT_EQ(delegate->logs, std::vector<std::string>{"reported only"});
}

// Five entries come from the first class and one from the second, in call order. The error and the
// warning also reach the delegate, once each.
TEST_F(LoggerTest, MixinLogsUnderTheHostName) {
  start(LogMode::enabled);
  sample::AppManager().run();
  sample::LocationManager().run();
  ASSERT_EQ(printer->entries.size(), 6u);
  const LogLevel levels[] = {LogLevel::debug, LogLevel::info, LogLevel::warning,
                             LogLevel::error, LogLevel::info, LogLevel::info};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(printer->entries[i].level, levels[i]);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(printer->entries[i].loggerName, "AppManager");
  EXPECT_EQ(printer->entries[1].object->method, "run");
  // 2500 microseconds are cut to whole milliseconds, not rounded to 3.
  EXPECT_EQ(printer->entries[4].message, "s (2ms)");
  EXPECT_EQ(printer->entries[5].loggerName, "dynamic");
  EXPECT_EQ(delegate->errors.size(), 1u);
  EXPECT_EQ(delegate->logs.size(), 1u);
}

}  // namespace
}  // namespace meridale
