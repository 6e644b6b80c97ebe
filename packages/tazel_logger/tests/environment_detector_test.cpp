/*
 * Checks how an execution environment is derived from environment variables and stdout queries,
 * and which log printer is then picked for it. A fake query object feeds chosen answers to the
 * detector, so the tests do not depend on the machine they run on. The result is either a cloud or
 * CI environment, or a human one that carries terminal capabilities. The last test starts from
 * such environments and checks the printer type and its style flags.
 */
#include <gtest/gtest.h>

#include "tazel_logger/cloud_json_printer.h"
#include "tazel_logger/composable_printer.h"
#include "tazel_logger/environment_detector.h"
#include "tazel_logger/log_printer_presets.h"

namespace meridale {
namespace {

// Answers come straight from the public fields, which a test sets before handing the object to a
// detector.
class FakeQuery final : public EnvironmentQuery {
 public:
  EnvironmentMap env;
  bool tty = false;
  bool ansi = false;
  std::optional<int> columns;
  // Makes environment() and stdoutIsTerminal() throw; the other three queries go on answering from
  // their fields.
  bool fail = false;

  EnvironmentMap environment() const override {
    if (fail) throw std::runtime_error("no environment");
    return env;
  }
  bool stdoutIsTerminal() const override {
    if (fail) throw std::runtime_error("no stdout");
    return tty;
  }
  bool stdoutSupportsAnsi() const override { return ansi; }
  // Shares `tty` with stdoutIsTerminal(), so the two terminal queries cannot disagree in these
  // tests.
  bool stdoutHasTerminal() const override { return tty; }
  std::optional<int> terminalColumns() const override { return columns; }
};

struct Case {
  std::string name;
  EnvironmentMap env;
  bool tty;
  bool ansi;
  std::optional<int> columns;
  RuntimeEnvironment expected;
};

// Several rows set more than one signal, so the table also fixes the precedence: cloud before CI,
// AWS before Azure, and CI before a terminal.
TEST(EnvironmentDetector, DetectsTheEnvironmentFromVariablesAndStdout) {
  // An empty CI value shows that presence alone counts. For human environments the variables can
  // overrule the ANSI report both ways: WT_SESSION turns it on although the query says false, and
  // an empty TERM turns it off although the query says true. In the windowed row tty is false, so
  // the reported ANSI support and the 80 columns are both ignored and the width stays null.
  const Case cases[] = {
      {"empty CI counts", {{"CI", ""}}, true, true, 80, CiEnvironment{}},
      {"cloud before CI", {{"K_SERVICE", "x"}, {"CI", "1"}}, false, false, {}, GcpEnvironment{}},
      {"aws before azure",
       {{"AWS_LAMBDA_FUNCTION_NAME", "f"}, {"WEBSITE_SITE_NAME", "s"}},
       false,
       false,
       {},
       AwsEnvironment{}},
      {"azure", {{"CONTAINER_APP_NAME", "a"}}, false, false, {}, AzureEnvironment{}},
      {"terminal with TERM",
       {{"TERM", "xterm-256color"}},
       true,
       true,
       132,
       HumanEnvironment{{.ansi = true, .tty = true, .width = 132}}},
      {"WT_SESSION without ANSI report",
       {{"WT_SESSION", "1"}},
       true,
       false,
       90,
       HumanEnvironment{{.ansi = true, .tty = true, .width = 90}}},
      {"ANSI report but TERM empty",
       {{"TERM", ""}},
       true,
       true,
       80,
       HumanEnvironment{{.ansi = false, .tty = true, .width = 80}}},
      {"terminal whose width is unknown",
       {{"TERM", "xterm"}},
       true,
       true,
       std::nullopt,
       HumanEnvironment{{.ansi = true, .tty = true, .width = std::nullopt}}},
      {"IDE console",
       {{"__CFBundleIdentifier", "com.JetBrains.CLion"}},
       false,
       false,
       {},
       HumanEnvironment{{.ansi = true, .tty = false, .width = std::nullopt}}},
      {"windowed program",
       {{"TERM", "xterm"}},
       false,
       true,
       80,
       HumanEnvironment{{.ansi = false, .tty = false, .width = std::nullopt}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeQuery query;
    query.env = c.env;
    query.tty = c.tty;
    query.ansi = c.ansi;
    query.columns = c.columns;
    // The text comparison shows both environments readably on failure; the next check compares the
    // values themselves.
    EXPECT_EQ(toString(EnvironmentDetector(query).detect()), toString(c.expected));
    EXPECT_TRUE(EnvironmentDetector(query).detect() == c.expected);
  }
}

// A query that throws must not escape detect(). It counts as no variables and no terminal, which
// leaves a human environment without ANSI, tty or width.
TEST(EnvironmentDetector, FailingQueriesAreNegativeAnswers) {
  FakeQuery query;
  query.fail = true;
  EXPECT_TRUE(EnvironmentDetector(query).detect() ==
              RuntimeEnvironment(HumanEnvironment{{.ansi = false, .tty = false}}));
  // The override replaces the process environment.
  FakeQuery plain;
  // The query itself has no variables and reports no ANSI, so the true below can come only from
  // the ANSICON entry in the map passed in.
  plain.tty = true;
  EXPECT_EQ(EnvironmentDetector(plain).detectCapabilities(EnvironmentMap{{"ANSICON", "1"}}).ansi,
            true);
  EXPECT_EQ(TerminalCapabilities({.ansi = true, .tty = false}).toString(),
            "TerminalCapabilities(ansi: true, tty: false, width: null)");
}

// The four flags are the style values expected for a human environment with these capabilities.
struct PresetCase {
  std::string name;
  TerminalCapabilities capabilities;
  bool timestamp, emoji, box, ansi;
};

// In the table the timestamp appears exactly when ANSI is off, emoji are on in each human case,
// and the box needs both ANSI and a terminal.
TEST(LogPrinterPresets, ChoosesPrintersByEnvironment) {
  const PresetCase cases[] = {
      {"windowed", {.ansi = false, .tty = false}, true, true, false, false},
      {"terminal with ANSI", {.ansi = true, .tty = true, .width = 80}, false, true, true, true},
      {"terminal without ANSI",
       {.ansi = false, .tty = true, .width = 80},
       true,
       true,
       false,
       false},
      {"IDE console", {.ansi = true, .tty = false}, false, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cast gives null for a printer of another type, and the ASSERT below then ends the test
    // before style() is reached through a null pointer.
    auto printer = std::dynamic_pointer_cast<ComposablePrinter>(
        LogPrinterPresets::forEnvironment(HumanEnvironment{c.capabilities}));
    ASSERT_TRUE(printer);
    const LogStyle& style = printer->style();
    EXPECT_EQ(style.timestamp, c.timestamp);
    EXPECT_EQ(style.emoji, c.emoji);
    EXPECT_EQ(style.box, c.box);
    EXPECT_EQ(style.ansiColors, c.ansi);
    EXPECT_TRUE(style.prefix);
  }
  auto ci = std::dynamic_pointer_cast<ComposablePrinter>(
      LogPrinterPresets::forEnvironment(CiEnvironment{}));
  ASSERT_TRUE(ci);
  EXPECT_TRUE(ci->style().timestamp);
  // CI output keeps the timestamp but has no emoji, colours or box.
  EXPECT_FALSE(ci->style().emoji || ci->style().ansiColors || ci->style().box);
  EXPECT_TRUE(std::dynamic_pointer_cast<GcpJsonPrinter>(
      LogPrinterPresets::forEnvironment(GcpEnvironment{})));
  EXPECT_TRUE(std::dynamic_pointer_cast<AwsJsonPrinter>(
      LogPrinterPresets::forEnvironment(AwsEnvironment{})));
  EXPECT_TRUE(std::dynamic_pointer_cast<AzureJsonPrinter>(
      LogPrinterPresets::forEnvironment(AzureEnvironment{})));
}

}  // namespace
}  // namespace meridale
