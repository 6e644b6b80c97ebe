/*
 * Exercises moving a store's SQLite files to another path, using real files in a temporary folder.
 * The first test builds a source whose latest writes sit in the log, moves it and reads the values
 * back through a store opened at the target. The second tries targets that are already taken, and
 * a source that does not exist, and checks that both stores keep their own values.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "box_store/box_store.h"
#include "box_store/box_store_files.h"

namespace meridale {
namespace {

// A store left as a crash leaves it: its last writes only in the write-ahead log beside it.
void leaveCrashedStore(const QString& scratch, const QString& path) {
  // The store must stay open while its files are copied: SQLite normally folds the log into the
  // main file and deletes it when the last connection closes.
  auto store = BoxStore::open(scratch);
  store->openBox("settings").put("use_24_hour_format", true);
  store->openBox("general").put("is_first_run", false);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    if (QFileInfo::exists(scratch + suffix)) {
      ASSERT_TRUE(QFile::copy(scratch + suffix, path + suffix)) << suffix;
    }
  }
}

TEST(BoxStoreFilesTest, AStoreMovesWholeWithTheFilesBesideIt) {
  QTemporaryDir dir;
  const QString from = dir.filePath("Documents/Meridale/boxes.sqlite");
  const QString to = dir.filePath(".local/share/Meridale/boxes.sqlite");
  ASSERT_TRUE(QDir().mkpath(dir.filePath("Documents/Meridale")));
  leaveCrashedStore(dir.filePath("scratch.sqlite"), from);
  // Without a log beside the source, the test could pass without showing that the log moves too.
  ASSERT_TRUE(QFileInfo::exists(from + "-wal"));

  QString error;
  ASSERT_TRUE(moveBoxStoreFiles(from, to, &error)) << error.toStdString();
  for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_FALSE(QFileInfo::exists(from + suffix));
  auto store = BoxStore::open(to);
  EXPECT_TRUE(store->openBox("settings").getBool("use_24_hour_format", false));
  EXPECT_FALSE(store->openBox("general").getBool("is_first_run", true));
}

// Nothing moves onto a store that is there, nor onto a stray file of one; nothing is lost.
TEST(BoxStoreFilesTest, NothingMovesOntoAStoreThatIsThere) {
  QTemporaryDir dir;
  const QString from = dir.filePath("old.sqlite");
  const QString to = dir.filePath("new/boxes.sqlite");
  const QString stray = dir.filePath("new/stray.sqlite");
  BoxStore::open(from)->openBox("settings").put("kept", "old");
  BoxStore::open(to)->openBox("settings").put("kept", "new");
  // An empty log with no main file beside it is enough to make the target count as taken.
  QFile wal(stray + "-wal");
  ASSERT_TRUE(wal.open(QIODevice::WriteOnly));
  wal.close();
  for (const QString& target : {to, stray}) {
    QString error;
    EXPECT_FALSE(moveBoxStoreFiles(from, target, &error)) << target.toStdString();
    EXPECT_FALSE(error.isEmpty());
  }
  EXPECT_EQ(BoxStore::open(from)->openBox("settings").getString("kept"), "old");
  EXPECT_EQ(BoxStore::open(to)->openBox("settings").getString("kept"), "new");
  // The refused move must not have put a main file beside the stray log.
  EXPECT_FALSE(QFileInfo::exists(stray));
  EXPECT_FALSE(moveBoxStoreFiles(dir.filePath("missing.sqlite"), dir.filePath("x.sqlite")));
}

}  // namespace
}  // namespace meridale
