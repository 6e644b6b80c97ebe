#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include "box_store/box_store.h"

namespace meridale {
namespace {

unsigned modeOf(const QString& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.toLocal8Bit().constData(), &info), 0) << path.toStdString();
  return info.st_mode & 0777;
}

TEST(BoxStoreTest, ReadsDefaultsAndWrittenValues) {
  auto store = BoxStore::inMemory();
  Box& box = store->openBox("settings");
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
  EXPECT_EQ(box.keys(), (std::vector<std::string>{"flag", "width"}));
}

TEST(BoxStoreTest, BoxesAreSeparate) {
  auto store = BoxStore::inMemory();
  store->openBox("a").put("k", 1);
  store->openBox("b").put("k", 2);
  EXPECT_EQ(store->openBox("a").get("k"), Json(1));
  EXPECT_EQ(&store->openBox("a"), store->box("a"));
  EXPECT_EQ(store->box("c"), nullptr);
  EXPECT_THROW(store->openBox(""), BoxStoreError);
}

TEST(BoxStoreTest, ValuesSurviveReopening) {
  QTemporaryDir dir;
  const QString path = dir.filePath("boxes.db");
  {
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
  EXPECT_EQ(BoxStore::open(path)->openBox("settings").size(), 0u);
  EXPECT_EQ(BoxStore::open(path)->openBox("general").size(), 1u);
}

TEST(BoxStoreTest, CreatesTheFolderOfANewStore) {
  QTemporaryDir dir;
  const QString path = dir.filePath("data/nested/boxes.db");
  BoxStore::open(path)->openBox("general").put("is_first_run", false);
  EXPECT_FALSE(BoxStore::open(path)->openBox("general").getBool("is_first_run", true));
}

TEST(BoxStoreTest, UnreadableRowIsSkippedAndKept) {
  QTemporaryDir dir;
  const QString path = dir.filePath("boxes.db");
  BoxStore::open(path)->openBox("settings").put("good", 1);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO entries VALUES ('settings', 'bad', '{oops')", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  auto store = BoxStore::open(path);
  Box& box = store->openBox("settings");
  EXPECT_EQ(box.get("good"), Json(1));
  EXPECT_FALSE(box.containsKey("bad"));
}

TEST(BoxStoreTest, OpeningAnUnusableFileFailsNamingIt) {
  QTemporaryDir dir;
  EXPECT_THROW(BoxStore::open(dir.path()), BoxStoreError);  // a folder, not a file
  EXPECT_THROW(BoxStore::open(""), BoxStoreError);
  const QString damaged = dir.filePath("boxes.db");
  {
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
  }
  try {
    BoxStore::open(damaged);
    ADD_FAILURE() << "a damaged file was opened";
  } catch (const BoxStoreError& e) {
    EXPECT_NE(std::string(e.what()).find(damaged.toStdString()), std::string::npos) << e.what();
  }
}

TEST(BoxStoreTest, TheStoreAndItsNewFoldersArePrivate) {
  QTemporaryDir dir;
  const QString path = dir.filePath("data/boxes.db");
  BoxStore::open(path)->openBox("general").put("is_first_run", false);
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(modeOf(dir.filePath("data")), 0700u);
}

TEST(BoxStoreTest, ValuesNestedTooDeepAreSkippedAndKept) {
  QTemporaryDir dir;
  const QString path = dir.filePath("boxes.db");
  BoxStore::open(path)->openBox("settings").put("good", Json::array({Json::array()}));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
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
  box.listen(&context, [&](const QString& key) { all.push_back(key); });
  box.listen(&context,
             [&](const QString& key) { onlyLocale.emplace_back(key, box.get(key.toStdString())); },
             {"locale_preference"});

  box.put("show_seconds", true);
  box.put("locale_preference", "de");
  box.remove("locale_preference");
  box.remove("never_there");  // nothing changed, nothing heard

  EXPECT_EQ(all, (std::vector<QString>{"show_seconds", "locale_preference", "locale_preference"}));
  ASSERT_EQ(onlyLocale.size(), 2u);
  EXPECT_EQ(onlyLocale[0].second, Json("de"));
  EXPECT_TRUE(onlyLocale[1].second.is_null());

  {
    QObject shortLived;
    int heard = 0;
    box.listen(&shortLived, [&](const QString&) { ++heard; });
  }
  box.clear();
  EXPECT_EQ(all.size(), 4u);
}

}  // namespace
}  // namespace meridale
