/*
 * Checks how log entries are laid out as text: the lines that a set of decorators yields, the box
 * and its width, the colours and the time stamps. Expected lines are spelled out with small
 * helpers around one fixed time. Most layouts are read straight from format(), while the tests
 * that call log() capture what reaches the sink. The last test holds the two ways against each
 * other, so a change to one must keep the other in step.
 */
#include <gtest/gtest.h>

#include "tazel_logger/composable_printer.h"
#include "tazel_logger/iso_time.h"
#include "tazel_logger/log_printer_presets.h"

namespace meridale {
namespace {

using namespace std::chrono;
using Lines = std::vector<std::string>;

// 2024-03-05T14:07:09.120 read as wall-clock time, so no zone is involved.
const LogTime kTime = LogTime{sys_days{year{2024} / 3 / 5} + 14h + 7min + 9s + 120ms};
const std::string kStamp = "2024-03-05T14:07:09.120";
const std::string ESC = "\x1b";

// The message is copied into the payload before it is moved into the entry; the other order would
// leave the payload with a moved-from string. A method given here shows as "[init]" in the
// expected lines, without the caller type.
LogEntry entry(LogLevel level, std::string message, std::optional<std::string> method = {},
               std::optional<Json> data = {}) {
  auto payload = std::make_shared<LogMessage>();
  payload->message = message;
  payload->data = std::move(data);
  payload->callerType = "AppManager";
  payload->method = std::move(method);
  payload->time = kTime;
  LogEntry e;
  e.level = level;
  e.message = std::move(message);
  e.object = std::move(payload);
  e.loggerName = "AppManager";
  e.time = kTime;
  return e;
}

// Works on a copy of the payload, so another entry sharing the old one does not change. The first
// frame belongs to the logger itself, and the expected prefix [AppManager.init] comes from the
// second, so the logger's own frames have to be passed over.
LogEntry withCaller(LogEntry e) {
  auto payload = std::make_shared<LogMessage>(*e.object);
  payload->callStack =
      StackTrace(std::vector<StackFrame>{{"prog", "meridale::TazelLogger::entry", {}, {}},
                                         {"prog", "meridale::AppManager::init", {}, {}}});
  e.object = std::move(payload);
  return e;
}

// Names the formatter explicitly so that the stamp equals kStamp, which has no zone suffix.
std::shared_ptr<const LogDecorator> stamp() {
  return std::make_shared<TimestampDecorator>(iso8601Text);
}
const auto kEmoji = std::make_shared<EmojiDecorator>();
const auto kAnsi = std::make_shared<AnsiColorDecorator>();
const auto kPrefix = std::make_shared<PrefixDecorator>();

// Escape sequence for a 24-bit background colour: bg(0, 23, 59) gives ESC followed by
// [48;2;0;23;59m.
std::string bg(int r, int g, int b) {
  return ESC + "[48;2;" + std::to_string(r) + ";" + std::to_string(g) + ";" + std::to_string(b) +
         "m";
}
const std::string kWhite = ESC + "[38;2;255;255;255m";
const std::string kReset = ESC + "[0m";

// Takes a string as its piece because the box characters are several bytes long in UTF-8 and do
// not fit the fill constructor of std::string.
std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

struct PrinterCase {
  std::string name;
  LogDecorators decorators;
  LogEntry entry;
  Lines expected;
};

TEST(ComposablePrinter, FormatsEntriesLineByLine) {
  // With these decorators the first line reads time stamp, level, emoji, caller, message. Parts
  // with nothing to show, such as the emoji of a trace entry or an unknown caller, leave no gap.
  const LogDecorators windowed{stamp(), kEmoji, kPrefix};
  // The newline in the error text stays inside one output line, unlike a newline in the message,
  // which starts a new one. The second frame has neither member nor position and is expected as
  // <anonymous> and null:null, with the columns padded to align.
  const LogEntry error = [] {
    LogEntry e = entry(LogLevel::error, "failed");
    e.error = LogError{"StateError", "bad\nstate"};
    e.stackTrace = StackTrace(std::vector<StackFrame>{{"prog", "meridale::AppManager::init", 12, 3},
                                                      {"libc.so.6", std::nullopt, {}, {}}});
    return e;
  }();
  // An empty decorator list still gives the caller prefix. In these cases the level label appears
  // only together with a time stamp, and the prefixes stand only on the first line of the message.
  // Colours wrap each message line and the error text separately, while the data lines stay
  // uncoloured.
  const std::vector<PrinterCase> cases = {
      {"defaults, caller from the call stack",
       {},
       withCaller(entry(LogLevel::info, "hello")),
       {"[AppManager.init] hello"}},
      {"defaults, no caller", {kPrefix}, entry(LogLevel::info, "a\nb"), {"a", "b"}},
      {"windowed info with method and data",
       windowed,
       entry(LogLevel::info, "first\nsecond", "init", Json{{"k", "v"}}),
       {kStamp + " [INFO] \U0001F4A1 [init] first", "second", "{", "  \"k\": \"v\"", "}"}},
      {"windowed debug without caller",
       windowed,
       entry(LogLevel::debug, "d"),
       {kStamp + " [DEBUG] \U0001F41B d"}},
      {"windowed trace has no emoji",
       windowed,
       entry(LogLevel::trace, "t"),
       {kStamp + " [TRACE] t"}},
      {"windowed warning",
       windowed,
       withCaller(entry(LogLevel::warning, "w")),
       {kStamp + " [WARN] \u26A0\uFE0F [AppManager.init] w"}},
      {"windowed error with error and frames",
       windowed,
       error,
       {kStamp + " [ERROR] \u26D4 failed", "StateError: bad\nstate",
        "#0 meridale::AppManager::init  prog       12:3     ",
        "#1 <anonymous>                 libc.so.6  null:null"}},
      {"ci fatal",
       {stamp(), kPrefix},
       entry(LogLevel::fatal, "f", "run"),
       {kStamp + " [FATAL] [run] f"}},
      {"ansi without box",
       {kEmoji, kAnsi, kPrefix},
       entry(LogLevel::info, "hi\nthere", "init", Json{{"k", 1}}),
       {bg(0, 23, 59) + kWhite + "\U0001F4A1 [init] hi" + kReset,
        bg(0, 23, 59) + kWhite + "there" + kReset, "{", "  \"k\": 1", "}"}},
      {"ansi error section",
       {kAnsi},
       [] {
         LogEntry e = entry(LogLevel::error, "x");
         e.error = LogError::text("boom");
         return e;
       }(),
       {bg(50, 0, 0) + kWhite + "x" + kReset, bg(50, 0, 0) + kWhite + "boom" + kReset}},
      {"empty message keeps its prefixes",
       windowed,
       entry(LogLevel::info, "", "m"),
       {kStamp + " [INFO] \U0001F4A1 [m] "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ComposablePrinter(c.decorators).format(c.entry), c.expected);
  }
}

TEST(ComposablePrinter, DrawsTheBoxWithTimestampSectionAndDividers) {
  Lines printed;
  ComposablePrinter printer({stamp(), std::make_shared<BoxDecorator>(40), kPrefix},
                            [&](const std::string& line) { printed.push_back(line); });
  printer.log(entry(LogLevel::info, "hello", "init", Json{{"k", 1}}));
  // A width of 40 is one corner or junction plus 39 dashes. In the box the time stamp and level
  // move to a section of their own, and dotted dividers separate it from the message and the
  // message from the data.
  const Lines expected = {
      "\u250C" + repeat("\u2500", 39),
      "\u2502 " + kStamp + " [INFO]",
      "\u251C" + repeat("\u2504", 39),
      "\u2502 [init] hello",
      "\u251C" + repeat("\u2504", 39),
      "\u2502 {",
      "\u2502   \"k\": 1",
      "\u2502 }",
      "\u2514" + repeat("\u2500", 39),
  };
  EXPECT_EQ(printed, expected);

  // Coloured borders keep the border prefix outside the colours of the content.
  const Lines coloured = ComposablePrinter({std::make_shared<BoxDecorator>(40), kAnsi})
                             .format(entry(LogLevel::warning, "w"));
  // The top and bottom lines are coloured over their whole length, so they carry the same opening
  // sequence and reset as the content.
  const std::string open = bg(61, 40, 0) + kWhite;
  EXPECT_EQ(coloured,
            (Lines{open + "\u250C" + repeat("\u2500", 39) + kReset, "\u2502 " + open + "w" + kReset,
                   open + "\u2514" + repeat("\u2500", 39) + kReset}));
}

TEST(LogPrinterPresets, HumanBoxWidthIsHeldBetween40And1024) {
  struct Case {
    std::optional<int> columns;
    int width;
  };
  // 20 columns are raised to 40, 3000 are cut to 1024, an unknown width becomes 120, and 80 is
  // within the range and stays.
  for (const auto& c : {Case{20, 40}, Case{3000, 1024}, Case{std::nullopt, 120}, Case{80, 80}}) {
    // The cast gives access to style(), and the assertion after it ends the test before a null
    // pointer could be used.
    auto printer = std::dynamic_pointer_cast<ComposablePrinter>(
        LogPrinterPresets::human({.ansi = true, .tty = true, .width = c.columns}));
    ASSERT_TRUE(printer);
    EXPECT_TRUE(printer->style().box);
    EXPECT_EQ(printer->style().width, c.width);
    const Lines lines = printer->format(entry(LogLevel::trace, "t"));
    const std::string open = bg(30, 30, 30) + kWhite;
    // The corner takes one column, so a width of 80 leaves 79 dashes.
    EXPECT_TRUE(lines.front() == open + "\u250C" + repeat("\u2500", c.width - 1) + kReset);
    EXPECT_TRUE(lines.back() == open + "\u2514" + repeat("\u2500", c.width - 1) + kReset);
  }
}

TEST(IsoTime, WritesMillisecondsAndMicrosecondsOnlyWhenSet) {
  const auto day = sys_days{year{2024} / 3 / 5};
  EXPECT_EQ(iso8601Text(LogTime{day + 1h + 2min + 3s + 4ms}), "2024-03-05T01:02:03.004");
  // 4567us is 4ms and 567us, so the fraction grows to six digits, .004567. With no microseconds
  // left over it stays at three.
  EXPECT_EQ(iso8601Text(LogTime{day + 1h + 2min + 3s + 4567us}), "2024-03-05T01:02:03.004567");
  EXPECT_EQ(utcIso8601Text(LogTime{day}), "2024-03-05T00:00:00.000Z");
  // One microsecond before midnight falls on the previous day. Times before 1970 have a negative
  // count, so the day and the second must be rounded down, not towards zero.
  EXPECT_EQ(iso8601Text(LogTime{sys_days{year{1900} / 1 / 2}} - 1us), "1900-01-01T23:59:59.999999");
}

TEST(AnsiColor, EscapesHexAndText) {
  // The top byte 0x80 does not show up in the output; 0x10, 0x20 and 0x30 become 16, 32 and 48.
  const AnsiColor color(0x80102030);
  EXPECT_EQ(color.fg(), ESC + "[38;2;16;32;48m");
  EXPECT_EQ(color.bg(), ESC + "[48;2;16;32;48m");
  EXPECT_EQ(color.toString(), "AnsiColor(#102030)");
  EXPECT_EQ(AnsiColor::none.toString(), "AnsiColor.none");
  EXPECT_TRUE(AnsiColor::none.fg().empty());
  EXPECT_EQ(AnsiColor(0xFF102030), AnsiColor(0xFF102030));
}

}  // namespace
}  // namespace meridale

namespace meridale {
namespace {

// Single-line entries are written without the general layout; the text must be the same,
// whatever the decorators, level, method or message.
TEST(ComposablePrinterSingleLine, WritesWhatTheGeneralLayoutWrites) {
  // Covers no decorators, the default time stamp with and without colours, and a time stamp with a
  // formatter passed in.
  const std::vector<std::pair<std::string, LogDecorators>> styles = {
      {"plain", {}},
      {"console",
       {std::make_shared<TimestampDecorator>(), std::make_shared<EmojiDecorator>(),
        std::make_shared<PrefixDecorator>()}},
      {"coloured",
       {std::make_shared<TimestampDecorator>(), std::make_shared<AnsiColorDecorator>(),
        std::make_shared<EmojiDecorator>(), std::make_shared<PrefixDecorator>()}},
      {"own clock", {std::make_shared<TimestampDecorator>(utcIso8601Text)}},
  };
  // One time with whole milliseconds and one with microseconds, so that both lengths of the
  // fraction are compared.
  const LogTime times[] = {kTime, kTime + 456us};
  for (const auto& [name, decorators] : styles) {
    Lines written;
    ComposablePrinter printer(decorators,
                              [&](const std::string& line) { written.push_back(line); });
    for (LogLevel level : {LogLevel::trace, LogLevel::debug, LogLevel::info, LogLevel::warning,
                           LogLevel::error, LogLevel::fatal}) {
      for (const std::optional<std::string>& method :
           {std::optional<std::string>(), std::optional<std::string>("run")}) {
        // The empty text and lengths on both sides of a usual small-string buffer. None contains a
        // newline, which would take the entry off the single-line path.
        for (const std::string message : {"", "short", "a message longer than a small string"}) {
          for (const LogTime time : times) {
            LogEntry e = entry(level, message, method);
            e.time = time;
            // The whole vector is compared, so lines left from the previous entry would make the
            // next comparison fail.
            written.clear();
            printer.log(e);
            EXPECT_EQ(written, printer.format(e)) << name << " " << message;
          }
        }
      }
    }
    // An entry of the logging facility has no payload.
    LogEntry bare;
    // Level and logger name keep their defaults, and both paths have to cope with the absent
    // payload.
    bare.message = "from the facility";
    bare.time = kTime;
    written.clear();
    printer.log(bare);
    EXPECT_EQ(written, printer.format(bare)) << name;
  }
}

}  // namespace
}  // namespace meridale
