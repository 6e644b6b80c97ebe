#include <gtest/gtest.h>

#include "main/start_failure.h"

namespace meridale {
namespace {

// The cause in words a user can act on, with the file, the raw error and the log's place.
TEST(StartFailureTest, TheFailureViewNamesTheCauseTheFileAndTheLog) {
  const QString box = QStringLiteral("/home/ada/.local/share/Meridale/boxes.sqlite");
  const QString log = QStringLiteral("/home/ada/.local/state/meridale/meridale.log");
  struct Case {
    const char* error;
    std::optional<bool> writable;
    std::optional<qint64> free;
    const char* starts;
  };
  const Case cases[] = {
      {"database or disk is full", true, 10'000'000,
       "The disk is full: Meridale could not write \"/home/ada/.local/share/Meridale/"
       "boxes.sqlite\"."},
      {"disk I/O error", true, 4096, "The disk is full: "},
      {"attempt to write a readonly database", true, 10'000'000,
       "The data folder \"/home/ada/.local/share/Meridale\" cannot be written, so Meridale could "
       "not open \"/home/ada/.local/share/Meridale/boxes.sqlite\"."},
      {"unable to open database file", false, 10'000'000,
       "The data folder \"/home/ada/.local/share/Meridale\" cannot be written"},
      {"file is not a database", true, 10'000'000,
       "Meridale could not open \"/home/ada/.local/share/Meridale/boxes.sqlite\"."},
  };
  for (const Case& c : cases) {
    StartFailureFacts facts;
    facts.file = box;
    facts.folderWritable = c.writable;
    facts.bytesAvailable = c.free;
    facts.logFile = log;
    const QString text = describeStartFailure(QString::fromUtf8(c.error), facts);
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.starts))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("The error: ") + QString::fromUtf8(c.error)))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("The log: \"") + log + u'"')) << text.toStdString();
  }
  // Outside any store: the error and the log alone.
  EXPECT_EQ(describeStartFailure(QStringLiteral("boom"), StartFailureFacts{}),
            QStringLiteral("The error: boom"));
}

}  // namespace
}  // namespace meridale
