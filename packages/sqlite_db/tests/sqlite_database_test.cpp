/*
 * Exercises the connection, statement and query classes on temporary files and in-memory
 * databases. The cases cover file and folder modes, the text of raised errors, and transactions
 * with reused statements. Failures arrive as a test-only exception type thrown by the raise
 * callback.
 */
#include <sqlite_db/sqlite_database.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include <test_support/errors.h>

namespace meridale {
namespace {

using testing::errorOf;

struct TestError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void raiseTestError(const std::string& message) {
  throw TestError(message);
}

// Masks out the file type bits, leaving the permissions to compare.
unsigned modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

TEST(SqliteDatabaseTest, FilesAndTheFoldersMadeForThemArePrivate) {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString();
  const std::string path = root + "/data/app/store.db";
  {
    SqliteDatabase db(path, &raiseTestError, {});
    db.exec("CREATE TABLE t (x)");
    db.exec("INSERT INTO t VALUES (1)");
    // Checked while the connection is open: SQLite removes both files when the last connection
    // closes normally.
    EXPECT_EQ(modeOf(path + "-wal"), 0600u);
    EXPECT_EQ(modeOf(path + "-shm"), 0600u);
  }
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(modeOf(root + "/data"), 0700u);
  EXPECT_EQ(modeOf(root + "/data/app"), 0700u);

  // A file an earlier version left readable to others is made private when opened.
  const std::string old = root + "/old.db";
  std::ofstream(old).close();
  ASSERT_EQ(::chmod(old.c_str(), 0644), 0);
  SqliteDatabase reopened(old, &raiseTestError, {});
  EXPECT_EQ(modeOf(old), 0600u);
}

TEST(SqliteDatabaseTest, FailuresNameTheFile) {
  QTemporaryDir dir;
  const std::string damaged = dir.filePath("damaged.db").toStdString();
  std::ofstream(damaged) << std::string(4096, 'x');
  const std::string message =
      errorOf<TestError>([&] { SqliteDatabase db(damaged, &raiseTestError, {}); });
  EXPECT_NE(message.find(damaged), std::string::npos) << message;
  EXPECT_NE(message.find("not a database"), std::string::npos) << message;

  const std::string folder = dir.path().toStdString();
  EXPECT_NE(
      errorOf<TestError>([&] { SqliteDatabase db(folder, &raiseTestError, {}); }).find(folder),
      std::string::npos);

  SqliteDatabase db(":memory:", &raiseTestError, {});
  // The double colon is right: the name ":memory:" ends with one and the message adds its own.
  EXPECT_EQ(errorOf<TestError>([&] { db.prepare("SELECT x FROM nowhere"); }),
            "Preparing a statement failed in :memory:: no such table: nowhere");
}

TEST(SqliteDatabaseTest, TransactionsCommitOrRollBackAndQueriesReset) {
  SqliteDatabase db(":memory:", &raiseTestError, {});
  db.exec("CREATE TABLE t (k TEXT PRIMARY KEY, v)");
  SqliteStatement insert = db.prepare("INSERT INTO t VALUES (?1, ?2)");
  SqliteStatement count = db.prepare("SELECT count(*) FROM t");
  // Each call makes a new query whose destructor resets the shared statement, so the count can run
  // again.
  auto rows = [&] {
    SqliteQuery query(count);
    EXPECT_TRUE(query.step("Counting"));
    return query.int64(0);
  };
  db.transaction([&] {
    // The temporary query lives until the semicolon, so the insert is reset and unbound before the
    // next line uses it.
    SqliteQuery(insert).bind(1, std::string_view("a")).bind(2, 1).run("Inserting");
    SqliteQuery(insert).bind(1, std::string_view("b")).bind(2, 2.5).run("Inserting");
  });
  EXPECT_EQ(rows(), 2);
  // A failing statement rolls the whole transaction back and names what failed.
  const std::string message = errorOf<TestError>([&] {
    db.transaction([&] {
      // This insert succeeds; the next repeats the primary key "a" and throws. The count staying
      // at 2 rather than 3 shows that "c" was undone as well.
      SqliteQuery(insert).bind(1, std::string_view("c")).bind(2, 3).run("Inserting c");
      SqliteQuery(insert).bind(1, std::string_view("a")).bind(2, 4).run("Inserting a again");
    });
  });
  // Searching backwards from position 0 matches only at the start, so this tests the prefix and
  // leaves SQLite's own wording open.
  EXPECT_EQ(message.rfind("Inserting a again failed in :memory:", 0), 0u) << message;
  EXPECT_EQ(rows(), 2);
}

}  // namespace
}  // namespace meridale
