/*
 * Runs the logger against a real log file in a temporary directory and reads the file back as
 * text. The file tests start the logger in silent mode, attach the sink and only then log, which
 * is the order the sink needs to see the entries. They cover the level limit, the sanitizers, Qt
 * category rules and rotation, and a separate test covers the default path. Category rules and the
 * environment variable belong to the whole process, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>

#include "logger_fixture.h"
#include "tazel_logger/diagnostic_log.h"

namespace meridale {
namespace {

// With info as the default threshold, debug lines of this category are off until a filter rule
// enables them.
Q_LOGGING_CATEGORY(traceCategory, "meridale.trace_probe", QtInfoMsg)

std::string contents(const std::string& path) {
  // A file that cannot be opened reads as empty text, so each check that something is absent is
  // paired with one for text that must be there.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DiagnosticLogTest : public testing::LoggerTest {
 protected:
  // The temporary directory starts empty and the tests do not create the two folders, so the log
  // has to make them itself.
  std::string file() const { return dir.filePath("state/meridale/meridale.log").toStdString(); }
  QTemporaryDir dir;
};

// Silent quiets the console, not the user's log: warnings and errors are written, the rest not.
TEST_F(DiagnosticLogTest, WarningsAndErrorsAreWrittenInSilentModeAndNothingBelow) {
  start(LogMode::silent);
  TazelLogger::setDiagnosticSink(std::make_shared<DiagnosticLog>(file(), false));
  TazelLogger::info("the sky was drawn");
  TazelLogger::warning("the zone rules are old", {.data = Json{{"release", "2026a"}}});
  TazelLogger::error("the store cannot be opened",
                     {.error = LogError::text("database or disk is full")});
  const std::string log = contents(file());
  EXPECT_EQ(log.find("the sky was drawn"), std::string::npos) << log;
  EXPECT_NE(log.find("the zone rules are old"), std::string::npos) << log;
  EXPECT_NE(log.find("2026a"), std::string::npos) << log;
  EXPECT_NE(log.find("the store cannot be opened"), std::string::npos) << log;
  EXPECT_NE(log.find("database or disk is full"), std::string::npos) << log;
  EXPECT_TRUE(printer->entries.empty()) << "silent: nothing on the console printer";
  // The user's alone: it may name files and addresses.
  struct stat info {};
  // An assertion, because the mode below means nothing if stat fails.
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  // The mask keeps only the permission bits; 0600 lets the owner read and write and gives group
  // and others nothing.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// What the sanitizers refuse or rewrite never reaches the file.
TEST_F(DiagnosticLogTest, TheSanitizersHoldForTheFile) {
  start(LogMode::silent);
  TazelLogger::setDiagnosticSink(std::make_shared<DiagnosticLog>(file(), false));
  // Returning nullopt drops the entry, and returning the entry lets it through unchanged.
  TazelLogger::sanitizers().push_back([](const LogEntry& e) -> std::optional<LogEntry> {
    if (e.message.find("refresh-token-") != std::string::npos) return std::nullopt;
    return e;
  });
  TazelLogger::warning("signed in with refresh-token-123");
  qCDebug(traceCategory) << "GET /v1/x refresh-token-456";
  // An entry that passes the sanitizer shows that the file is still written after one was refused.
  TazelLogger::warning("signed in");
  const std::string log = contents(file());
  EXPECT_EQ(log.find("refresh-token-"), std::string::npos) << log;
  EXPECT_NE(log.find("signed in"), std::string::npos) << log;
}

// QT_LOGGING_RULES turns the program's own categories on by name: their debug lines are
// written though the logger is silent; a category left at its default writes nothing below it.
TEST_F(DiagnosticLogTest, TheProgramsCategoriesTurnedOnByRulesAreWritten) {
  start(LogMode::silent);
  TazelLogger::setDiagnosticSink(std::make_shared<DiagnosticLog>(file(), false));
  qCDebug(traceCategory) << "before the rule";
  QLoggingCategory::setFilterRules(QStringLiteral("meridale.trace_probe.debug=true"));
  qCDebug(traceCategory).noquote() << "GET https://example.test/v1/x";
  // Replaces the rule before the test ends, since it would otherwise stay in force for later tests
  // in the process.
  QLoggingCategory::setFilterRules(QString());
  const std::string log = contents(file());
  EXPECT_EQ(log.find("before the rule"), std::string::npos) << log;
  EXPECT_NE(log.find("GET https://example.test/v1/x"), std::string::npos) << log;
}

// Past its bound the file moves aside; three older files are kept, never more.
TEST_F(DiagnosticLogTest, TheFileIsRotatedAtItsBoundKeepingThreeOlderOnes) {
  start(LogMode::silent);
  // The 200 message texts add up to only 1490 bytes, so filling several files of 2000 bytes
  // depends on what the log adds to each line. Fewer or shorter lines could leave the third older
  // file missing.
  TazelLogger::setDiagnosticSink(std::make_shared<DiagnosticLog>(file(), false, 2000));
  for (int i = 0; i < 200; ++i) TazelLogger::warning("line " + std::to_string(i));
  EXPECT_TRUE(std::filesystem::exists(file()));
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(std::filesystem::exists(file() + "." + std::to_string(i))) << i;
    // The extra 400 bytes leave room for a file that ends slightly past its bound.
    EXPECT_LE(std::filesystem::file_size(file() + "." + std::to_string(i)), 2000u + 400u) << i;
  }
  EXPECT_FALSE(std::filesystem::exists(file() + ".4"));
  // The newest entry must be in the current file, not in one that was moved aside.
  EXPECT_NE(contents(file()).find("line 199"), std::string::npos);
}

TEST(DiagnosticLogPathTest, TheStateFolderOfTheUserOrItsDefault) {
  const char* saved = std::getenv("XDG_STATE_HOME");
  // Copied at once, because changing the environment may invalidate the pointer from getenv.
  const std::string before = saved ? saved : "";
  ::setenv("XDG_STATE_HOME", "/srv/state", 1);
  EXPECT_EQ(DiagnosticLog::defaultPath(), "/srv/state/meridale/meridale.log");
  ::setenv("XDG_STATE_HOME", "relative", 1);
  // A relative value is ignored and the default below HOME is used, so HOME must be set for this
  // test.
  EXPECT_EQ(DiagnosticLog::defaultPath(),
            std::string(std::getenv("HOME")) + "/.local/state/meridale/meridale.log");
  // A variable that was not set before is removed again, not left behind as an empty one.
  if (saved) {
    ::setenv("XDG_STATE_HOME", before.c_str(), 1);
  } else {
    ::unsetenv("XDG_STATE_HOME");
  }
}

}  // namespace
}  // namespace meridale
