/*
 * Checks what the user is told when a store cannot be opened, or opens only after its damaged file
 * was set aside. The first test feeds describeStartFailure a table of errors and disk facts and
 * compares the text. The second runs openStartStore on a temporary folder and follows `opening`,
 * which holds the path during the opening, is emptied on success and keeps the path after a throw.
 * The damaged copy is then looked for in the notice of the shared AppShell.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

#include <box_store/box_store.h>

#include "app_shell.h"
#include "main/start_failure.h"

namespace meridale {
namespace {

// The cause in words a user can act on, with the file, the raw error and the log's place.
TEST(StartFailureTest, TheFailureViewNamesTheCauseTheFileAndTheLog) {
  const QString box = QStringLiteral("/home/ada/.local/share/Meridale/boxes.sqlite");
  const QString log = QStringLiteral("/home/ada/.local/state/meridale/meridale.log");
  // `starts` is only a prefix, so a row may give just the part that tells its cause from the
  // others.
  struct Case {
    const char* error;
    std::optional<bool> writable;
    std::optional<qint64> free;
    const char* starts;
  };
  // Either the error or the facts can decide the cause. "database or disk is full" counts as full
  // even with 10,000,000 bytes free, while "disk I/O error" does so with 4096 left. A readonly
  // error blames the folder although it is marked writable, and "unable to open database file"
  // does so because it is not. The last row has neither hint and gets the general sentence.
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

// The failure view reads the file being opened; the start's notice tells where a damaged one went.
TEST(StartFailureTest, AStoreIsNamedWhileItOpensAndItsDamagedCopyIsTold) {
  QTemporaryDir dir;
  const QString file = dir.filePath("boxes.db");
  {
    // The inner block closes the file, so its bytes are written out before the store opens it.
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(8192, 'x'));
  }
  QString opening;
  QString namedWhileOpening;
  // `opening` is empty again once the call returns, so its value during the opening can only be
  // caught inside the opener.
  auto store = openStartStore(opening, file, [&](const QString& path) {
    namedWhileOpening = opening;
    return BoxStore::open(path);
  });
  EXPECT_EQ(namedWhileOpening, file);
  EXPECT_TRUE(opening.isEmpty());
  // Must hold before the notice is searched: contains() is true for an empty string, so the check
  // would prove nothing.
  ASSERT_FALSE(store->damagedCopy().isEmpty());
  AppShell::instance()->tellStartNotices(nullptr);
  EXPECT_TRUE(
      AppShell::instance()->startNotice().contains(QDir::toNativeSeparators(store->damagedCopy())))
      << AppShell::instance()->startNotice().toStdString();
  // A sound store has nothing to tell; one that cannot be opened stays named.
  openStartStore(opening, dir.filePath("sound.db"), &BoxStore::open);
  // The notice from the damaged store was not empty, so this call has to replace it, not add to
  // it.
  AppShell::instance()->tellStartNotices(nullptr);
  EXPECT_TRUE(AppShell::instance()->startNotice().isEmpty());
  const QString unopenable = dir.filePath("full.db");
  EXPECT_THROW(openStartStore(opening, unopenable,
                              [](const QString&) -> std::unique_ptr<BoxStore> {
                                // A body that only throws would make the lambda return void, hence
                                // the return type spelled out above.
                                throw std::runtime_error("database or disk is full");
                              }),
               std::runtime_error);
  EXPECT_EQ(opening, unopenable);
}

}  // namespace
}  // namespace meridale
