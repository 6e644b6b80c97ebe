/*
 * These tests cover the store for plain values and the preferences layer beneath it. The first
 * half drives the store over a probe backend, which can be made to fail, and checks the key rule,
 * the stored form of each value kind, the order of listeners and what is left after a failed
 * write. The second half works on the preferences store in memory or in temporary folders,
 * checking prefix reads, file permissions and recovery from damaged files. The store held by
 * init() is global, so the test that uses it closes it before and after.
 */
#include <tazel_storage/tazel_storage.h>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <functional>

#include <set>

#include <tazel_storage/shared_preferences_backend.h>
#include <tazel_storage/storage_errors.h>
#include <test_support/errors.h>

#include "test_backend.h"

namespace meridale {
namespace {

using testing::errorOf;

// Returns just the permission bits, without the file type. If stat fails, the check is recorded
// and the result is 0, as the struct starts zeroed.
unsigned modeOf(const QString& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.toLocal8Bit().constData(), &info), 0) << path.toStdString();
  return info.st_mode & 0777;
}

enum class Shade { light, dark };
// The text returned here is what the generic write stores for the enum, so Shade::dark ends up as
// "dark". The views point at literals and stay valid.
std::string_view memberName(Shade shade) {
  return shade == Shade::light ? "light" : "dark";
}

class TazelStorageTest : public ::testing::Test {
 protected:
  std::shared_ptr<testing::ProbeBackend> backend = std::make_shared<testing::ProbeBackend>();
  std::shared_ptr<TazelStorage> store = TazelStorage::open(backend);
};

TEST_F(TazelStorageTest, KeyRule) {
  struct Case {
    std::string key;
    std::string error;
  };
  // Unlike a container, which escapes "___" in a record key, the plain store refuses it, so a
  // plain key cannot pass for a container's entry.
  const std::vector<Case> cases = {
      {"", "Key cannot be empty"},
      {"   ", "Key cannot be only whitespace"},
      {"\t\n", "Key cannot be only whitespace"},
      {"entities___abc", "Key cannot contain delimiter \"___\": entities___abc"},
      {"caf\xe9", "Key is not valid UTF-8 text"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf<ArgumentError>([&] { store->setString(c.key, "v"); }), c.error) << c.key;
    EXPECT_EQ(errorOf<ArgumentError>([&] { store->getString(c.key); }), c.error) << c.key;
  }
  // The rule is applied before the write, so none of the refused keys reached the backend.
  EXPECT_TRUE(backend->getKeys().empty());
  // Keys are not trimmed.
  store->setString(" a ", "v");
  EXPECT_EQ(store->getString(" a "), "v");
  EXPECT_EQ(store->getString("a"), std::nullopt);
  store->setString("last_uid", "u1");
  EXPECT_EQ(store->getString("last_uid"), "u1");
}

TEST_F(TazelStorageTest, TypedWritesAndReads) {
  store->setString("s", "text");
  // This is -(2^53 + 1), which a double cannot hold. A detour through floating point would come
  // back as -9007199254740992.
  store->setInt("i", -9007199254740993);
  store->setBool("b", true);
  store->setJson("j", Json{{"z", 1}, {"a", {1, 2}}});
  EXPECT_EQ(store->getString("s"), "text");
  EXPECT_EQ(store->getInt("i"), -9007199254740993);
  EXPECT_EQ(backend->getBool("b"), true);
  // Members keep the order they were given in, "z" before "a", and are not sorted.
  EXPECT_EQ(backend->getString("j"), R"({"z":1,"a":[1,2]})");
  EXPECT_EQ(store->getJson("j"), (Json{{"z", 1}, {"a", {1, 2}}}));
  // A getter of another kind finds nothing.
  EXPECT_EQ(store->getString("i"), std::nullopt);
  EXPECT_EQ(store->getInt("s"), std::nullopt);
  EXPECT_EQ(store->getString("missing"), std::nullopt);

  store->remove("s");
  EXPECT_EQ(store->getString("s"), std::nullopt);
  EXPECT_TRUE(store->isNotEmpty());
}

TEST_F(TazelStorageTest, GenericWriteStoresEachKind) {
  // One instant in three time zones. All three must be stored as the same count of milliseconds,
  // 1700000000123, so the zone itself is not kept.
  const QDateTime utc = QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc());
  const QDateTime local = utc.toLocalTime();
  const QDateTime zoned = utc.toTimeZone(QTimeZone("Asia/Kolkata"));
  // Given in microseconds to show that the last three digits, 456, are dropped.
  const auto instant =
      std::chrono::system_clock::time_point(std::chrono::microseconds(1700000000123456));

  store->set("text", std::string("t"));
  // A char pointer converts to bool by the rules of the language, so the literal needs its own
  // check that it is stored as text.
  store->set("literal", "lit");
  store->set("int", 42);
  store->set("double", 2.5);
  store->set("bool", false);
  store->set("utc", utc);
  store->set("local", local);
  store->set("zoned", zoned);
  store->set("instant", instant);
  // Minus 1.5 milliseconds is stored as -1: the division cuts toward zero, where rounding down
  // would give -2.
  store->set("duration", std::chrono::microseconds(-1500));
  store->set("minutes", std::chrono::minutes(2));
  store->set("list", std::vector<std::string>{"a", "b"});
  store->set("map", Json{{"k", "v"}});
  store->set("maps", Json::array({Json{{"k", 1}}, Json{{"k", 2}}}));
  store->set("enum", Shade::dark);
  // The length is passed because the bytes start with a zero, which would otherwise end the string
  // at once. The four bytes 00 FF 68 69 are stored as Base64, "AP9oaQ==".
  store->set("bytes", QByteArray("\x00\xffhi", 4));

  EXPECT_EQ(backend->getString("text"), "t");
  EXPECT_EQ(backend->getString("literal"), "lit");
  EXPECT_EQ(backend->getInt("int"), 42);
  EXPECT_EQ(backend->getDouble("double"), 2.5);
  EXPECT_EQ(backend->getBool("bool"), false);
  EXPECT_EQ(backend->getInt("utc"), 1700000000123);
  EXPECT_EQ(backend->getInt("local"), 1700000000123);
  EXPECT_EQ(backend->getInt("zoned"), 1700000000123);
  EXPECT_EQ(backend->getInt("instant"), 1700000000123);
  EXPECT_EQ(backend->getInt("duration"), -1);
  EXPECT_EQ(backend->getInt("minutes"), 120000);
  EXPECT_EQ(backend->getString("list"), R"(["a","b"])");
  EXPECT_EQ(backend->getString("map"), R"({"k":"v"})");
  EXPECT_EQ(backend->getString("maps"), R"([{"k":1},{"k":2}])");
  EXPECT_EQ(backend->getString("enum"), "dark");
  EXPECT_EQ(backend->getString("bytes"), "AP9oaQ==");
}

TEST_F(TazelStorageTest, GenericWriteRejectsUnsupportedKindsBeforeWriting) {
  int notified = 0;
  // The same listener is registered for the key and for the whole store, so one counter catches
  // either kind of notification.
  auto listener = makeStorageListener([&] { ++notified; });
  store->addKeyListener("k", listener);
  store->addListener(listener);

  const std::string ints = errorOf<UnsupportedError>([&] { store->set("k", std::vector<int>{1}); });
  // Only the two ends of the message are compared, since the full spelling of a template type
  // depends on the standard library.
  EXPECT_TRUE(ints.starts_with("Type vector<int")) << ints;
  EXPECT_TRUE(ints.ends_with(" is not supported")) << ints;
  const std::string set =
      errorOf<UnsupportedError>([&] { store->set("k", std::set<std::string>{"a"}); });
  EXPECT_TRUE(set.starts_with("Type set<")) << set;
  EXPECT_EQ(errorOf<UnsupportedError>([&] {
              // An array of objects is accepted in the test above, but this one holds plain
              // numbers and is refused.
              store->set("k", Json::array({1, 2}));
            }),
            "Type List<dynamic> is not supported");
  EXPECT_EQ(errorOf<UnsupportedError>([&] { store->set("k", Json()); }),
            "Type null is not supported");
  // Integers the store cannot hold are refused, not wrapped.
  const std::string beyond =
      "Integer 18446744073709551615 is beyond the stored range of signed 64-bit integers";
  // Converted to a signed 64-bit integer, this value would turn into -1.
  EXPECT_EQ(errorOf<UnsupportedError>([&] { store->set("k", UINT64_MAX); }), beyond);
  EXPECT_EQ(errorOf<UnsupportedError>([&] { store->set("k", Json(UINT64_MAX)); }), beyond);
  // 2^63 is the smallest value that does not fit, one more than the signed maximum of
  // 9223372036854775807.
  EXPECT_EQ(errorOf<UnsupportedError>([&] { store->set("k", std::uint64_t{1} << 63); }),
            "Integer 9223372036854775808 is beyond the stored range of signed 64-bit integers");

  EXPECT_FALSE(backend->containsKey("k"));
  EXPECT_EQ(notified, 0);
}

TEST_F(TazelStorageTest, LenientJsonReads) {
  struct Case {
    std::optional<std::string> stored;
    bool hasMap;
    bool hasList;
  };
  // Absent, malformed and wrong-kind values all read as nothing rather than throwing. An empty
  // list still counts as a list.
  const std::vector<Case> cases = {
      {std::nullopt, false, false}, {"not json", false, false}, {R"([{"a":1}])", false, true},
      {R"({"a":1})", true, false},  {"[]", false, true},        {"42", false, false},
  };
  for (const auto& c : cases) {
    if (c.stored)
      backend->setString("k", *c.stored);
    else
      backend->remove("k");
    // The cases share one key, so each one has to replace or remove what the previous case left
    // behind.
    EXPECT_EQ(store->getJson("k").has_value(), c.hasMap) << c.stored.value_or("<absent>");
    EXPECT_EQ(store->getJsonList("k").has_value(), c.hasList) << c.stored.value_or("<absent>");
  }
  backend->setString("k", R"([{"a":1},2])");
  // Leniency ends at the elements: once the text is a list, an element that is not an object
  // throws instead of being skipped.
  EXPECT_THROW(store->getJsonList("k"), TypeError);
  backend->setString("k", R"([{"a":1},{"b":2}])");
  EXPECT_EQ(store->getJsonList("k"), (std::vector<Json>{Json{{"a", 1}}, Json{{"b", 2}}}));
}

TEST_F(TazelStorageTest, ListenersRunInOrderAndSurviveFailures) {
  std::vector<std::string> calls;
  // Registered first, so the calls after it show that an exception from one listener stops neither
  // the others nor the write.
  auto failing = makeStorageListener([&] {
    calls.push_back("failing");
    throw std::runtime_error("boom");
  });
  auto second = makeStorageListener([&] { calls.push_back("second"); });
  auto global = makeStorageListener([&] { calls.push_back("global"); });
  store->addKeyListener("k", failing);
  store->addKeyListener("k", second);
  store->addKeyListener("k", second);  // once only
  store->addListener(global);

  store->setInt("k", 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"failing", "second", "global"}));

  calls.clear();
  store->setInt("other", 1);
  // Key listeners stay silent for another key, while the global one hears of every key written
  // here.
  EXPECT_EQ(calls, (std::vector<std::string>{"global"}));

  store->removeKeyListener("k", failing);
  EXPECT_TRUE(store->hasKeyListenerEntry("k"));
  store->removeKeyListener("k", second);
  // The entry for a key goes away with its last listener, so keys nobody listens to leave nothing
  // behind.
  EXPECT_FALSE(store->hasKeyListenerEntry("k"));
  store->removeKeyListener("k", second);  // not registered: nothing happens
  store->removeKeyListener("nobody", second);
  EXPECT_FALSE(store->hasKeyListenerEntry("nobody"));
}

TEST_F(TazelStorageTest, FailedWriteNotifiesNobodyAndKeepsData) {
  store->setString("k", "kept");
  int notified = 0;
  // Added after the first write, so the counter covers only the attempts that fail.
  store->addKeyListener("k", makeStorageListener([&] { ++notified; }));
  // From here writes throw. Listeners must run after a write has succeeded, or they would announce
  // a change that never happened.
  backend->failWrites = true;
  EXPECT_THROW(store->setString("k", "new"), std::runtime_error);
  EXPECT_THROW(store->remove("k"), std::runtime_error);
  EXPECT_THROW(store->clear(), std::runtime_error);
  backend->failWrites = false;
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(store->getString("k"), "kept");
}

TEST_F(TazelStorageTest, ClearRemovesEverythingAndNotifiesStoredKeys) {
  std::vector<std::string> calls;
  store->addKeyListener("a", makeStorageListener([&] { calls.push_back("a"); }));
  store->addKeyListener("absent", makeStorageListener([&] { calls.push_back("absent"); }));
  store->addListener(makeStorageListener([&] { calls.push_back("global"); }));

  store->clear();
  // Clearing an empty store still runs the global listener. Key listeners run only for keys that
  // were stored, which is why "absent" is not called in either half.
  EXPECT_EQ(calls, (std::vector<std::string>{"global"}));

  calls.clear();
  store->setString("a", "1");
  // Written past the store, so no listener hears of it, but the clear removes it too.
  backend->setString("foreign", "written by other code");
  // Drops the calls made by setString, leaving just those of the clear.
  calls.clear();
  store->clear();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "global"}));
  EXPECT_FALSE(store->isNotEmpty());
}

// Sign-out clears the store: whichever write fails, it ends with everything or nothing stored,
// and a failure reaches the caller with nobody told of a change.
TEST(TazelStorageClearTest, RemovesEverythingOrNothing) {
  // The clear may take one write or several, so the failure is placed before the first, second and
  // third. A run whose limit is not reached succeeds and must then leave nothing.
  for (int writesBeforeFailure : {0, 1, 2}) {
    auto backend = std::make_shared<testing::ProbeBackend>();
    auto store = TazelStorage::open(backend);
    int notified = 0;
    for (const std::string name : {"entities", "reminders"}) {
      // The record type is Json itself, so both conversions hand the tree through and the key is
      // taken from its "id".
      auto container = store->jsonContainer<Json>(
          name, [](Json json) { return json; }, [](const Json& json) { return json["id"]; },
          [](const Json& json) { return json; });
      container->add(Json{{"id", "1"}});
      container->addListener(makeStorageListener([&] { ++notified; }));
    }
    store->setString("last_uid", "u1");
    store->addListener(makeStorageListener([&] { ++notified; }));

    // Set after the entries are stored, so the writes of the setup do not use up the count.
    backend->writesBeforeFailure = writesBeforeFailure;
    bool failed = false;
    try {
      store->clear();
    } catch (const std::runtime_error&) {
      failed = true;
    }
    backend->writesBeforeFailure = -1;
    // Clearing a filled store needs at least one write, so this case has to fail. The others may
    // go either way.
    if (writesBeforeFailure == 0) {
      EXPECT_TRUE(failed);
    }
    if (failed) {
      // The three keys are one record in each container and "last_uid". On success the three
      // notifications come from the two containers and the store.
      EXPECT_EQ(backend->getKeys().size(), 3u) << writesBeforeFailure;
      EXPECT_EQ(notified, 0) << writesBeforeFailure;
    } else {
      EXPECT_TRUE(backend->getKeys().empty()) << writesBeforeFailure;
      EXPECT_EQ(notified, 3) << writesBeforeFailure;
    }
  }
}

// Keys written by other code need not be UTF-8; reading them is exact, never a JSON error.
TEST(PreferencesKeysTest, KeysThatAreNotUtf8AreReadExactly) {
  SharedPreferencesBackend backend(PreferencesStore::inMemory());
  backend.setString("a", "1");
  backend.setString("caf\xe9", "2");
  backend.setString("entities___\xff", R"({"id":"x","text":"t"})");
  // The result follows key order and not the order asked for, and the absent key is left out
  // without an error.
  const auto all = backend.getAll(OrderedSet<std::string>{"caf\xe9", "a", "absent"});
  EXPECT_EQ(all.keys(), (std::vector<std::string>{"a", "caf\xe9"}));
  EXPECT_EQ(storedValueText(*all.find("caf\xe9")), "2");
  // The prefix read works on bytes, so it returns this key although a container would not count it
  // as its own.
  EXPECT_EQ(backend.getAllWithPrefix("entities___").size(), 1u);
}

TEST(TazelStorageSlotTest, InitInstanceAndBackendTypes) {
  // Empties the global slot in case something else in this process has filled it.
  TazelStorage::close();
  EXPECT_EQ(errorOf<StateError>([] { TazelStorage::instance(); }),
            "TazelStorage not initialized. Call TazelStorage.init() first.");

  auto first = std::make_shared<SharedPreferencesBackend>(PreferencesStore::inMemory());
  TazelStorage& store = TazelStorage::init(first);
  EXPECT_EQ(&TazelStorage::instance(), &store);

  auto second = std::make_shared<SharedPreferencesBackend>(PreferencesStore::inMemory());
  // A second init with the same backend type returns the existing store, which keeps its first
  // backend. The new one is not taken up.
  EXPECT_EQ(&TazelStorage::init(second), &store);
  EXPECT_EQ(&store.backend(), first.get());

  auto probe = std::make_shared<testing::ProbeBackend>();
  EXPECT_EQ(errorOf<StateError>([&] { TazelStorage::init(probe); }),
            "TazelStorage already initialized with different backend type: ProbeBackend. Call "
            "TazelStorage.close() before reinitializing with a different backend.");
  // The types are compared before the new backend is started, so a refused backend is left
  // untouched.
  EXPECT_EQ(probe->initCalls, 0);
  EXPECT_EQ(&TazelStorage::instance(), &store);
  TazelStorage::close();
}

TEST(PreferencesFileTest, StoresOverOneFileSeeEachOthersWrites) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("preferences.sqlite3").toStdString();

  // Two separate connections to one file. Each must see what the other has just written or
  // removed, so neither may answer from values it read earlier.
  auto main =
      TazelStorage::open(std::make_shared<SharedPreferencesBackend>(PreferencesStore::open(path)));
  auto background =
      TazelStorage::open(std::make_shared<SharedPreferencesBackend>(PreferencesStore::open(path)));

  main->setString("last_uid", "u1");
  EXPECT_EQ(background->getString("last_uid"), "u1");
  background->setInt("last_rating_dialog_shown", 7);
  EXPECT_EQ(main->getInt("last_rating_dialog_shown"), 7);
  background->remove("last_uid");
  EXPECT_EQ(main->getString("last_uid"), std::nullopt);

  // Both stores are released before reopening, so the value has to come from the file.
  main.reset();
  background.reset();
  auto reopened = PreferencesStore::open(path);
  EXPECT_EQ(reopened->get("last_rating_dialog_shown"), StoredValue(std::int64_t{7}));
}

TEST(PreferencesFileTest, BatchesAreAtomicAndEmptyBatchesDoNothing) {
  auto preferences = PreferencesStore::inMemory();
  preferences->setAll({{"a", std::string("1")}, {"b", std::int64_t{2}}, {"c", 0.5}, {"d", true}});
  EXPECT_EQ(preferences->keys(), (std::vector<std::string>{"a", "b", "c", "d"}));
  // Results come in key order whatever the order of the request, and missing keys are skipped.
  EXPECT_EQ(
      preferences->getAll({"d", "missing", "a"}),
      (std::vector<std::pair<std::string, StoredValue>>{{"a", std::string("1")}, {"d", true}}));
  EXPECT_TRUE(preferences->getAll({}).empty());
  // An empty list removes nothing. If it were taken to mean everything, "c" and "d" would be
  // missing below.
  preferences->removeAll({});
  preferences->removeAll({"a", "b"});
  EXPECT_EQ(preferences->keys(), (std::vector<std::string>{"c", "d"}));
}

TEST(PreferencesFileTest, PrefixReadTakesExactlyTheKeysThatBeginWithThePrefix) {
  auto preferences = PreferencesStore::inMemory();
  // A prefix read takes the keys from "x___" up to, but not including, "x__`", the prefix with its
  // last byte raised by one. Even 0xFF after the prefix sorts below that bound.
  const std::vector<std::string> inside = {"x___",     "x___a",        "x____b",
                                           "x___\x7f", "x___\xc3\xa9", "x___\xff"};
  // Just below the prefix, its successor "x__`" and beyond.
  const std::vector<std::string> outside = {"x",   "x__",   "x__^",  "x__`", "x__`a",
                                            "x_a", "w___a", "y___a", "X___a"};
  for (const auto& key : inside) preferences->set(key, key);
  for (const auto& key : outside) preferences->set(key, key);
  // An integer entry, because the read must not be limited to text values.
  preferences->set("x___n", std::int64_t{5});

  std::vector<std::string> keys;
  for (const auto& [key, value] : preferences->getAllWithPrefix("x___")) keys.push_back(key);
  // This is byte order: the underscore, 0x5F, sorts before "a", 0x61, so "x____b" comes ahead of
  // "x___a".
  EXPECT_EQ(keys, (std::vector<std::string>{"x___", "x____b", "x___a", "x___n", "x___\x7f",
                                            "x___\xc3\xa9", "x___\xff"}));
  // A key equal to the prefix counts as beginning with it.
  EXPECT_EQ(preferences->getAllWithPrefix("x___a"),
            (std::vector<std::pair<std::string, StoredValue>>{{"x___a", std::string("x___a")}}));
  EXPECT_TRUE(preferences->getAllWithPrefix("z").empty());

  // A prefix of 0xFF bytes has no successor and is read another way.
  preferences->set("\xff\xff", std::string("a"));
  preferences->set("\xff\xff\xff", std::string("b"));
  preferences->set("\xff", std::string("c"));
  EXPECT_EQ(preferences->getAllWithPrefix("\xff\xff"),
            (std::vector<std::pair<std::string, StoredValue>>{{"\xff\xff", std::string("a")},
                                                              {"\xff\xff\xff", std::string("b")}}));
}

TEST(PreferencesFileTest, TheFileAndItsNewFoldersArePrivate) {
  QTemporaryDir dir;
  const QString path = dir.filePath("app/preferences.sqlite3");
  // The folder "app" does not exist yet, so opening the store has to create it along with the
  // file.
  PreferencesStore::open(path.toStdString())->set("k", std::string("v"));
  // Owner access alone: read and write on the file, and on the folder also the right to enter it.
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(modeOf(dir.filePath("app")), 0700u);
}

// A damaged file is moved aside, kept as it was, and the store starts over with what could
// still be read; the next opening finds a sound file.
TEST(PreferencesFileTest, ADamagedFileIsMovedAsideAndTheStoreStartsOver) {
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  };
  struct Case {
    const char* name;
    std::function<void(const QString&)> damage;
    // True where part of the entries must survive. Otherwise the new store has to start empty.
    bool keepsSome;
  };
  const std::vector<Case> cases = {
      {"cut in half", [](const QString& path) { QFile(path).resize(QFileInfo(path).size() / 2); },
       true},
      {"random bytes", [&](const QString& path) { write(path, QByteArray(8192, '\x5a')); }, false},
      {"a folder",
       [](const QString& path) {
         // A folder with something inside it takes the place of the file. It cannot be opened as a
         // database, nor removed as an empty folder could be.
         QFile::remove(path);
         ASSERT_TRUE(QDir().mkpath(path + "/inside"));
       },
       false},
      {"a foreign table",
       [](const QString& path) {
         QFile::remove(path);
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
         // The file is a sound database with a table of the expected name but other columns, so a
         // check of the file format alone would not notice it.
         ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE preferences (x)", nullptr, nullptr, nullptr),
                   SQLITE_OK);
         sqlite3_close(db);
       },
       false},
  };
  // 400 values of 80 bytes make 32,000 bytes, enough to spread over many pages, so that cutting
  // the file in half loses some entries and spares others.
  constexpr int kEntries = 400;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const std::string path = dir.filePath("preferences.sqlite3").toStdString();
    {
      // The inner scope closes this store before the damage is done, so no open connection is
      // working on the file.
      auto store = PreferencesStore::open(path);
      std::vector<std::pair<std::string, StoredValue>> entries;
      for (int i = 0; i < kEntries; ++i) {
        // Padding to three digits gives "k000" to "k399", so the keys are unique and sort by
        // number.
        entries.emplace_back(QString("k%1").arg(i, 3, 10, QChar('0')).toStdString(),
                             std::string(80, 'v'));
      }
      store->setAll(entries);
    }
    c.damage(QString::fromStdString(path));
    auto store = PreferencesStore::open(path);
    ASSERT_TRUE(store->damagedCopy().has_value());
    // The moved file keeps its folder and name and gets a suffix, so it can be found next to the
    // new one.
    EXPECT_TRUE(store->damagedCopy()->starts_with(path + ".damaged-")) << *store->damagedCopy();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(*store->damagedCopy())));
    const auto kept = store->keys().size();
    if (c.keepsSome) {
      EXPECT_GT(kept, 0u);
      // Bounded on both sides: something was rescued, but the cut must really have cost entries or
      // the case would prove nothing.
      EXPECT_LT(kept, static_cast<std::size_t>(kEntries));
    } else {
      EXPECT_EQ(kept, 0u);
    }
    store->set("after", std::int64_t{1});
    // Closed first, so the next opening judges the file as it was left on disk. No damaged copy
    // may be reported for it.
    store.reset();
    auto again = PreferencesStore::open(path);
    EXPECT_FALSE(again->damagedCopy().has_value());
    EXPECT_EQ(again->get("after"), StoredValue(std::int64_t{1}));
  }
}

TEST(PreferencesFileTest, DefaultFileLivesInTheApplicationDataFolder) {
  // Qt's test mode points the standard folders at separate test locations, so opening the default
  // file does not touch the user's own data. It applies to the whole process and is switched off
  // at the end.
  QStandardPaths::setTestModeEnabled(true);
  const std::string path = PreferencesStore::defaultPath();
  EXPECT_TRUE(path.ends_with("/preferences.sqlite3")) << path;
  auto backend = std::make_shared<SharedPreferencesBackend>();
  // A backend made without a store opens the default path by itself.
  EXPECT_EQ(backend->preferences()->path(), path);
  QStandardPaths::setTestModeEnabled(false);
}

}  // namespace
}  // namespace meridale

namespace meridale {
namespace {

TEST(PreferencesFileTest, AFileThatIsNotADatabaseIsMovedAsideUntouched) {
  QTemporaryDir dir;
  const QString path = dir.filePath("preferences.sqlite3");
  const QByteArray garbage(4096, 'x');
  {
    // The block ends before the store is opened, which closes the file and so flushes the bytes to
    // disk.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(garbage);
  }
  const auto store = PreferencesStore::open(path.toStdString());
  ASSERT_TRUE(store->damagedCopy());
  QFile file(QString::fromStdString(*store->damagedCopy()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Compared byte for byte: the rescue may read from the damaged file but must not change the copy
  // that is kept.
  EXPECT_EQ(file.readAll(), garbage);
  // The scratch copy read for what could be kept is gone.
  EXPECT_TRUE(QDir(dir.path()).entryList({"*.salvage*"}, QDir::Files).isEmpty());
}

}  // namespace
}  // namespace meridale
