/*
 * Checks the JSON lines that the three cloud printers make of log entries. A table compares
 * complete lines, so the order, spelling and absence of fields all count. Separate tests cover the
 * value written for each level and the handover of a finished line to the sink. Entries come from
 * one helper with a fixed time, which keeps the expected text constant.
 */
#include <gtest/gtest.h>

#include "tazel_logger/cloud_json_printer.h"

namespace meridale {
namespace {

using namespace std::chrono;

// Fixed, so that the expected lines can spell it out: 14h + 7min + 9s + 120ms appears as
// 14:07:09.120Z.
const LogTime kTime = LogTime{sys_days{year{2024} / 3 / 5} + 14h + 7min + 9s + 120ms};

// Builds an entry with a payload, the message standing in both. Context and data stay unset unless
// given, and their fields are then missing from the expected line.
LogEntry entry(LogLevel level, std::string loggerName = "AppManager",
               std::optional<Json> context = {}, std::optional<Json> data = {}) {
  auto payload = std::make_shared<LogMessage>();
  payload->message = "hello";
  payload->context = std::move(context);
  payload->data = std::move(data);
  LogEntry e;
  e.level = level;
  e.message = "hello";
  e.object = std::move(payload);
  e.loggerName = std::move(loggerName);
  e.time = kTime;
  return e;
}

struct Case {
  std::string name;
  std::shared_ptr<CloudJsonPrinterBase> printer;
  LogEntry entry;
  std::string line;
};

TEST(CloudJsonPrinter, WritesOneOrderedObjectPerEntry) {
  const auto gcp = std::make_shared<GcpJsonPrinter>();
  const auto aws = std::make_shared<AwsJsonPrinter>();
  const auto azure = std::make_shared<AzureJsonPrinter>();
  // The key "message" is one the line writes itself, so it must be dropped from the context while
  // "region" stays.
  const Json context{{"message", "dropped"}, {"region", "eu"}};
  // "dynamic" counts as a generic logger name, so the expected line has no logger field.
  LogEntry failure = entry(LogLevel::error, "dynamic");
  failure.error = LogError{"StateError", "bad"};
  failure.stackTrace = StackTrace(std::vector<StackFrame>{{"prog", "meridale::A::run", 1, 2}});
  LogEntry errorOnly = entry(LogLevel::fatal);
  errorOnly.error = LogError::text("boom");
  // Carries a recordObject but no payload, and the expected line has no data field. Adding 456us
  // to the time makes the fraction six digits long, .120456Z instead of .120Z.
  LogEntry record;
  record.level = LogLevel::info;
  record.message = "line one\nline two";
  record.loggerName = "net";
  record.time = kTime + 456us;
  record.recordObject = Json{{"k", 1}};

  const std::vector<Case> cases = {
      {"gcp trace", gcp, entry(LogLevel::trace),
       R"({"severity":"DEBUG","timestamp":"2024-03-05T14:07:09.120Z","logger":"AppManager","message":"hello"})"},
      {"aws warning", aws, entry(LogLevel::warning),
       R"({"level":"WARN","timestamp":"2024-03-05T14:07:09.120Z","logger":"AppManager","message":"hello"})"},
      {"azure warning", azure, entry(LogLevel::warning),
       R"({"severityLevel":2,"time":"2024-03-05T14:07:09.120Z","logger":"AppManager","message":"hello"})"},
      {"gcp context first, reserved names dropped", gcp,
       entry(LogLevel::info, "AppManager", context, Json{{"k", {1, 2}}}),
       R"({"region":"eu","severity":"INFO","timestamp":"2024-03-05T14:07:09.120Z","logger":"AppManager","message":"hello","data":{"k":[1,2]}})"},
      {"azure context nested last", azure, entry(LogLevel::fatal, "AppManager", context),
       R"({"severityLevel":4,"time":"2024-03-05T14:07:09.120Z","logger":"AppManager","message":"hello","customDimensions":{"region":"eu"}})"},
      {"aws error with stack, generic logger left out", aws, failure,
       R"({"level":"ERROR","timestamp":"2024-03-05T14:07:09.120Z","message":"hello\nStateError: bad\n#0  meridale::A::run (prog:1:2)\n","error":"StateError: bad","stackTrace":"#0  meridale::A::run (prog:1:2)\n"})"},
      {"gcp fatal with error only keeps its message", gcp, errorOnly,
       R"({"severity":"CRITICAL","timestamp":"2024-03-05T14:07:09.120Z","logger":"AppManager","message":"hello","error":"boom"})"},
      {"record of the facility: no data, microseconds", gcp, record,
       R"({"severity":"INFO","timestamp":"2024-03-05T14:07:09.120456Z","logger":"net","message":"line one\nline two"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing with a vector of one string also proves that a newline in a message is escaped and
    // does not split the output.
    EXPECT_EQ(c.printer->format(c.entry), std::vector<std::string>{c.line});
  }
}

TEST(CloudJsonPrinter, LevelValuesPerKind) {
  // The three arrays below are matched to this one by index, so a new level needs a value at the
  // same place in each, and a higher loop bound.
  const LogLevel levels[] = {LogLevel::trace,   LogLevel::debug, LogLevel::info,
                             LogLevel::warning, LogLevel::error, LogLevel::fatal};
  const Json gcp[] = {"DEBUG", "DEBUG", "INFO", "WARNING", "ERROR", "CRITICAL"};
  const Json aws[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL"};
  const Json azure[] = {0, 0, 1, 2, 3, 4};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(GcpJsonPrinter().levelValue(levels[i]), gcp[i]);
    EXPECT_EQ(AwsJsonPrinter().levelValue(levels[i]), aws[i]);
    EXPECT_EQ(AzureJsonPrinter().levelValue(levels[i]), azure[i]);
  }
}

TEST(CloudJsonPrinter, LogHandsTheLineToTheSink) {
  std::vector<std::string> lines;
  // The sink writes to lines by reference, so lines is declared first and outlives the printer.
  AzureJsonPrinter printer([&](const std::string& line) { lines.push_back(line); });
  printer.log(entry(LogLevel::info, "Object"));
  ASSERT_EQ(lines.size(), 1u);
  // "Object" is a generic name like "dynamic" above, so the parsed object must lack the key.
  EXPECT_EQ(Json::parse(lines[0]).contains("logger"), false);
}

}  // namespace
}  // namespace meridale
