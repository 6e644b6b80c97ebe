/*
 * Exercises the on-disk store against temporary folders, both directly and through an offline
 * client. What one store instance writes is read back by a second one on the same folder, so the
 * checks cover the stored form and not just memory. The first instance lives in an inner scope for
 * that reason: it has to be destroyed before the folder is opened again. Other tests cover how a
 * uid becomes a folder name and which permissions the files get.
 */
#include <firestore/firebase_firestore.h>
#include <gtest/gtest.h>
#include <test_support/run_task.h>
#include <QTemporaryDir>

#include <optional>

#include "local_store.h"

namespace meridale::firestore_detail {
namespace {

using meridale::testing::runTask;

FirebaseOptions offlineOptions() {
  FirebaseOptions options;
  options.projectId = "demo-meridale";
  options.firestoreEmulatorHost = "127.0.0.1:9";
  return options;
}

// Opens a store of its own for the count and closes it on return, so call it only once no client
// or other store is using the folder.
std::size_t recordsIn(const std::filesystem::path& folder) {
  return LocalStore(folder).recordCount();
}

TEST(LocalStoreTest, WritesAndDocumentsReadBackInOrder) {
  QTemporaryDir root;
  const auto folder = LocalStore::folderFor(root.path().toStdString(), "u1");
  google::firestore::v1::CommitRequest first;
  first.set_database("db-1");
  google::firestore::v1::CommitRequest second;
  second.set_database("db-2");
  // Between them the two writes use the merge flag, a segment with a dot in it, an array union and
  // a field delete, so the equality check after reopening shows that these survive being stored.
  const std::vector<DocumentWrite> writes = {
      {DocumentWrite::Kind::set, "accounts/u1", {{"n", 1}}, true, {}},
      {DocumentWrite::Kind::update,
       "accounts/u1",
       nullptr,
       false,
       {{FieldPath::of({"tags", "a.b"}), FieldValue::arrayUnion({"x"})},
        {"gone", FieldValue::deleteField()}}}};
  {
    LocalStore store(folder);
    // The first write is removed by its key and then added again, so it must come back behind the
    // second: db-2, then db-1.
    const auto key = store.addWrite(first, writes);
    store.addWrite(second, {});
    store.removeWrite(key);
    store.addWrite(first, writes);
    DocumentSnapshot snapshot;
    snapshot.id = "u1";
    snapshot.path = "accounts/u1";
    snapshot.exists = true;
    snapshot.data = {{"n", 2}};
    store.putDocument(snapshot);
    // The same snapshot under a second path makes a second record. Removing it by path must leave
    // accounts/u1 in place.
    snapshot.path = "accounts/u2";
    store.putDocument(snapshot);
    store.removeDocument("accounts/u2");
    store.putQuery("reminders of u1");
  }
  // Reopened: keys keep rising past the stored ones, so the order holds.
  LocalStore store(folder);
  const auto pending = store.writes();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].request.database(), "db-2");
  EXPECT_EQ(pending[1].request.database(), "db-1");
  EXPECT_EQ(pending[1].writes, writes);
  // If a reopened store started its keys afresh, a new write would sort ahead of older ones still
  // waiting.
  EXPECT_GT(store.addWrite(second, {}), pending[1].key);
  const auto documents = store.documents();
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(documents[0].path, "accounts/u1");
  EXPECT_EQ(documents[0].data, (Json{{"n", 2}}));
  EXPECT_EQ(store.queries(), (std::vector<std::string>{"reminders of u1"}));
}

TEST(LocalStoreTest, AUidIsOneFolderOfItsOwn) {
  const std::filesystem::path root = "/stores";
  for (const std::string uid : {"../../etc", "a/b", "u1"}) {
    const auto folder = LocalStore::folderFor(root, uid);
    EXPECT_EQ(folder.parent_path(), root) << uid;
    EXPECT_EQ(folder.filename().string().find_first_of("./"), std::string::npos) << uid;
  }
  // The empty uid, used when nobody is signed in, needs a folder of its own too.
  EXPECT_NE(LocalStore::folderFor(root, "a"), LocalStore::folderFor(root, ""));
  // Long uids still make one name a file system takes, and distinct ones.
  const std::string longUid(128, 'q');
  const auto hashed = LocalStore::folderFor(root, longUid);
  EXPECT_EQ(hashed.parent_path(), root);
  EXPECT_LE(hashed.filename().string().size(), 100u);
  // This uid is 127 times q and then r: the same length, differing only in the last character, so
  // a name made by cutting the uid short would collide.
  EXPECT_NE(hashed, LocalStore::folderFor(root, longUid.substr(1) + "r"));
  QTemporaryDir disk;
  LocalStore store(LocalStore::folderFor(disk.path().toStdString(), longUid));
  EXPECT_EQ(store.recordCount(), 0u);
}

TEST(LocalStoreTest, TheStoreIsTheUsersAlone) {
  namespace fs = std::filesystem;
  QTemporaryDir disk;
  // One level below the temporary folder, so this directory does not exist yet and its mode comes
  // from the code under test.
  const fs::path root = fs::path(disk.path().toStdString()) / "documents";
  const auto folder = LocalStore::folderFor(root, "u1");
  {
    LocalStore store(folder);
    DocumentSnapshot snapshot;
    snapshot.id = "u1";
    snapshot.path = "accounts/u1";
    snapshot.data = {{"n", 1}};
    store.putDocument(snapshot);
    store.addWrite({}, {});
  }
  LocalStore reopened(folder);  // writes a new log and manifest
  const auto modeOf = [](const fs::path& path) { return fs::status(path).permissions(); };
  EXPECT_EQ(modeOf(root), fs::perms::owner_all);
  EXPECT_EQ(modeOf(folder), fs::perms::owner_all);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    ++files;
    EXPECT_EQ(modeOf(entry.path()), fs::perms::owner_read | fs::perms::owner_write) << entry.path();
  }
  // Without a minimum count the loop above would also pass on an empty folder.
  EXPECT_GE(files, 4);
}

TEST(LocalStoreTest, ClearingUserDataRemovesTheStoredRecords) {
  QTemporaryDir root;
  // The clients below have no signed-in user, so their records land in the folder of the empty
  // uid.
  const auto folder = LocalStore::folderFor(root.path().toStdString(), "");
  std::optional<QCoro::Task<void>> write;
  {
    FirebaseFirestore client(offlineOptions(), nullptr);
    runTask(client.disableNetwork());
    client.setPersistence(root.path().toStdString());
    // The task is kept but not awaited: with the network disabled no server answer can come, and
    // the test needs only the record left on disk.
    write = client.doc("accounts/u1").set({{"n", 1}});
  }
  ASSERT_EQ(LocalStore(folder).writes().size(), 1u);

  // This client did not make the write itself; it finds it in the folder, and clearing has to
  // remove it all the same.
  FirebaseFirestore client(offlineOptions(), nullptr);
  runTask(client.disableNetwork());
  client.setPersistence(root.path().toStdString());
  client.clearUserData();
  client.setPersistence(root.path().toStdString() + "/elsewhere");  // lets go of the folder
  EXPECT_EQ(recordsIn(folder), 0u);
}

}  // namespace
}  // namespace meridale::firestore_detail
