/*
 * Exercises the key-value store through its public calls, in memory where only behaviour matters
 * and on disk where persistence, damage or file modes do. Disk tests usually write through one
 * store, let it close and open the path again, so that what they read comes from the file. Rows
 * that the store itself would not write are inserted through a plain SQLite connection between the
 * two openings. The listener test checks which keys are announced, and that the value is already
 * in place by then.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "box_store/box_store.h"

namespace meridale {
namespace {

unsigned modeOf(const QString& path) {
  // The mask drops the file-type bits that stat also reports, so a private file compares equal to
  // 0600 and a private folder to 0700.
  struct stat info {};
  EXPECT_EQ(::stat(path.toLocal8Bit().constData(), &info), 0) << path.toStdString();
  return info.st_mode & 0777;
}

TEST(BoxStoreTest, ReadsDefaultsAndWrittenValues) {
  auto store = BoxStore::inMemory();
  Box& box = store->openBox("settings");
  // The default comes back for an absent key; without one the result is a null value, not an
  // exception.
  EXPECT_EQ(box.get("missing", 7), Json(7));
  EXPECT_TRUE(box.get("missing").is_null());
  EXPECT_TRUE(box.getBool("flag", true));

  box.put("flag", false);
  box.put("name", "Ada");
  box.put("width", 812.5);
  EXPECT_FALSE(box.getBool("flag", true));
  EXPECT_EQ(box.getString("name"), "Ada");
  EXPECT_EQ(box.getDouble("width", 0), 812.5);
  // A value of another type reads as the default.
  EXPECT_EQ(box.getDouble("name", 3), 3);
  EXPECT_FALSE(box.getString("width").has_value());

  box.remove("name");
  EXPECT_FALSE(box.containsKey("name"));
  // The removed key is gone from the list. Insertion order and alphabetical order agree here, so
  // this line does not tell which of them keys() follows.
  EXPECT_EQ(box.keys(), (std::vector<std::string>{"flag", "width"}));
}

TEST(BoxStoreTest, BoxesAreSeparate) {
  auto store = BoxStore::inMemory();
  store->openBox("a").put("k", 1);
  store->openBox("b").put("k", 2);
  EXPECT_EQ(store->openBox("a").get("k"), Json(1));
  // Opening a box again returns the same object, so references taken earlier stay in step. The
  // lookup by box() gives null for "c" because it was not opened before, and creates nothing that
  // openBox() would.
  EXPECT_EQ(&store->openBox("a"), store->box("a"));
  EXPECT_EQ(store->box("c"), nullptr);
  EXPECT_THROW(store->openBox(""), BoxStoreError);
}

TEST(BoxStoreTest, ValuesSurviveReopening) {
  QTemporaryDir dir;
  const QString path = dir.filePath("boxes.db");
  {
    // The inner scope closes this store before the path is opened again, so the values below must
    // come from the file and not from a live box.
    auto store = BoxStore::open(path);
    Box& box = store->openBox("settings");
    box.putAll({{"x", 10.0}, {"list", Json::array({1, "two"})}, {"gone", true}});
    box.remove("gone");
    store->openBox("general").put("is_first_run", false);
  }
  auto store = BoxStore::open(path);
  Box& box = store->openBox("settings");
  EXPECT_EQ(box.get("x"), Json(10.0));
  EXPECT_EQ(box.get("list"), Json::array({1, "two"}));
  EXPECT_FALSE(box.containsKey("gone"));
  EXPECT_FALSE(store->openBox("general").getBool("is_first_run", true));

  store->deleteBox("settings");
  EXPECT_EQ(box.size(), 0u);  // the open box stays usable
  // A second store on the same path reads the deletion from disk while the first is still open.
  // The other box keeps its one entry, so only the named box was emptied.
  EXPECT_EQ(BoxStore::open(path)->openBox("settings").size(), 0u);
  EXPECT_EQ(BoxStore::open(path)->openBox("general").size(), 1u);
}

TEST(BoxStoreTest, CreatesTheFolderOfANewStore) {
  QTemporaryDir dir;
  const QString path = dir.filePath("data/nested/boxes.db");
  // Neither "data" nor "nested" exists yet, so opening has to create both levels. The temporary
  // store closes at the end of the statement, before the next line reads the value.
  BoxStore::open(path)->openBox("general").put("is_first_run", false);
  EXPECT_FALSE(BoxStore::open(path)->openBox("general").getBool("is_first_run", true));
}

TEST(BoxStoreTest, UnreadableRowIsSkippedAndKept) {
  QTemporaryDir dir;
  const QString path = dir.filePath("boxes.db");
  BoxStore::open(path)->openBox("settings").put("good", 1);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
  // The text '{oops' is not valid JSON, so loading the box meets one row it can parse and one it
  // cannot. The bad row must not keep the good one from being read.
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO entries VALUES ('settings', 'bad', '{oops')", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  auto store = BoxStore::open(path);
  Box& box = store->openBox("settings");
  EXPECT_EQ(box.get("good"), Json(1));
  EXPECT_FALSE(box.containsKey("bad"));
}

TEST(BoxStoreTest, OpeningWithoutAPathFails) {
  EXPECT_THROW(BoxStore::open(""), BoxStoreError);
}

// A damaged file is moved aside, kept as it was, and the store starts over with what could
// still be read; the next opening finds a sound store.
TEST(BoxStoreTest, ADamagedFileIsMovedAsideAndTheStoreStartsOver) {
  // One way to spoil a closed store file. keepsSome tells whether part of the entries must survive
  // the damage, or none.
  struct Case {
    const char* name;
    std::function<void(const QString&)> damage;
    bool keepsSome;
  };
  // This is a sound SQLite database whose "entries" table has the wrong columns, so the damage
  // lies in the schema and not in the bytes.
  const auto foreign = [](const QString& path) {
    QFile::remove(path);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE entries (a INTEGER)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  };
  const std::vector<Case> cases = {
      {"cut in half", [](const QString& path) { QFile(path).resize(QFileInfo(path).size() / 2); },
       true},
      {"random bytes",
       [](const QString& path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
         file.write(QByteArray(8192, 'x'));
       },
       false},
      {"a folder",
       [](const QString& path) {
         QFile::remove(path);
         // Creating the inner folder turns the store's own path into a folder, and one that is not
         // empty.
         ASSERT_TRUE(QDir().mkpath(path + "/inside"));
       },
       false},
      {"a foreign table", foreign, false},
  };
  // The values alone come to 400 × 80 = 32,000 bytes, enough for half the file to hold some of the
  // entries but not all of them.
  constexpr int kEntries = 400;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath("boxes.db");
    {
      auto store = BoxStore::open(path);
      Box& box = store->openBox("settings");
      for (int i = 0; i < kEntries; ++i) {
        // The number is padded to three digits, so 7 becomes "k007" and 399 becomes "k399", giving
        // each entry its own key.
        box.put(QString("k%1").arg(i, 3, 10, QChar('0')).toStdString(), std::string(80, 'v'));
      }
    }
    c.damage(path);
    // Read after the damage but before the store is opened, because opening moves the file away. A
    // folder gives an empty array, which skips the byte comparison below.
    const QByteArray damagedBytes = QFileInfo(path).isFile() ? [&] {
      QFile file(path);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }() : QByteArray();

    auto store = BoxStore::open(path);
    ASSERT_FALSE(store->damagedCopy().isEmpty());
    EXPECT_TRUE(store->damagedCopy().startsWith(path + ".damaged-"));
    EXPECT_TRUE(QFileInfo::exists(store->damagedCopy()));
    // What was a database is kept as it was (a foreign one may have changed its journal).
    if (!damagedBytes.isEmpty() && std::string(c.name) != "a foreign table") {
      QFile kept(store->damagedCopy());
      ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
      EXPECT_EQ(kept.readAll(), damagedBytes);
    }
    Box& box = store->openBox("settings");
    if (c.keepsSome) {
      // Half a file must give back something but cannot give back everything: more than 0 and
      // fewer than 400 entries.
      EXPECT_GT(box.size(), 0u);
      EXPECT_LT(box.size(), static_cast<std::size_t>(kEntries));
    } else {
      EXPECT_EQ(box.size(), 0u);
    }
    box.put("after", 1);
    // Closes the rebuilt store first, so the next opening shows that it is sound on disk and is
    // not moved aside a second time.
    store.reset();
    auto again = BoxStore::open(path);
    EXPECT_TRUE(again->damagedCopy().isEmpty());
    EXPECT_EQ(again->openBox("settings").get("after"), Json(1));
    EXPECT_EQ(modeOf(path), 0600u);
  }
}

TEST(BoxStoreTest, TheStoreAndItsNewFoldersArePrivate) {
  QTemporaryDir dir;
  const QString path = dir.filePath("data/boxes.db");
  BoxStore::open(path)->openBox("general").put("is_first_run", false);
  EXPECT_EQ(modeOf(path), 0600u);
  // The folder was created by the opening, so its mode is the store's doing and not that of the
  // temporary folder around it.
  EXPECT_EQ(modeOf(dir.filePath("data")), 0700u);
}

TEST(BoxStoreTest, ValuesNestedTooDeepAreSkippedAndKept) {
  QTemporaryDir dir;
  const QString path = dir.filePath("boxes.db");
  // This value is an array inside an array, so nesting as such must still load; only excessive
  // depth is refused.
  BoxStore::open(path)->openBox("settings").put("good", Json::array({Json::array()}));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
  // 100,000 opening brackets and as many closing ones are well-formed JSON, so depth is the only
  // ground for skipping the row. Code that recursed once per level could run out of stack on it.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string sql = "INSERT INTO entries VALUES ('settings', 'deep', '" + deep + "')";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  auto store = BoxStore::open(path);
  Box& box = store->openBox("settings");
  EXPECT_TRUE(box.containsKey("good"));
  EXPECT_FALSE(box.containsKey("deep"));
}

TEST(BoxStoreTest, ListenersHearWrittenKeysAfterTheWrite) {
  auto store = BoxStore::inMemory();
  Box& box = store->openBox("settings");
  QObject context;
  std::vector<QString> all;
  std::vector<std::pair<QString, Json>> onlyLocale;
  // Without a list of keys a listener hears about each changed key; the second listener below
  // names the one key it wants.
  box.listen(&context, [&](const QString& key) { all.push_back(key); });
  box.listen(&context,
             [&](const QString& key) { onlyLocale.emplace_back(key, box.get(key.toStdString())); },
             {"locale_preference"});

  box.put("show_seconds", true);
  box.put("locale_preference", "de");
  box.remove("locale_preference");
  box.remove("never_there");  // nothing changed, nothing heard

  // The key "locale_preference" appears twice, once for the put and once for the remove.
  EXPECT_EQ(all, (std::vector<QString>{"show_seconds", "locale_preference", "locale_preference"}));
  ASSERT_EQ(onlyLocale.size(), 2u);
  // The listener reads the box from inside the call. It finds "de" after the put and null after
  // the remove, so the change is made before listeners run.
  EXPECT_EQ(onlyLocale[0].second, Json("de"));
  EXPECT_TRUE(onlyLocale[1].second.is_null());

  {
    // The listener is tied to this object's lifetime. Both the object and the counter are gone
    // before clear() runs, so a call made then would write to a dead variable.
    QObject shortLived;
    int heard = 0;
    box.listen(&shortLived, [&](const QString&) { ++heard; });
  }
  box.clear();
  // Only "show_seconds" is left to clear, so the list grows from three to four; keys removed
  // earlier are not announced again.
  EXPECT_EQ(all.size(), 4u);
}

}  // namespace
}  // namespace meridale
