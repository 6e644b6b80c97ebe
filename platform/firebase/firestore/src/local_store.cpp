/*
 * Keeps pending writes, cached documents and answered query keys as records in one LevelDB
 * database, told apart by key prefix. Opening makes the folder private, opens the database and
 * scans the stored writes to find the next free sequence number; openRecovering wraps this and
 * carries readable writes from a damaged store into a fresh one. A pending write is two records,
 * the request to send and the JSON form of the client's own writes, which are put and deleted in
 * one batch and are both needed to load it. Database failures surface as FirestoreException, while
 * a single unreadable write or document is skipped on loading.
 */
#include "local_store.h"

#include <leveldb/db.h>
#include <leveldb/env.h>
#include <leveldb/iterator.h>
#include <leveldb/write_batch.h>
#include <sys/stat.h>
#include <tazel_logger/tazel_logger.h>
#include <QCryptographicHash>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "firestore/firestore_exception.h"

namespace meridale::firestore_detail {

namespace {

// Record keys: "w/<20-digit sequence>" holds a write's request, "o/<sequence>" the client's own
// form of it (what reads show until it is acknowledged), "d/<path>" a cached document,
// "q/<query key>" a query the server has answered.
constexpr char kWritePrefix[] = "w/";
constexpr char kOwnPrefix[] = "o/";
constexpr char kDocumentPrefix[] = "d/";
constexpr char kQueryPrefix[] = "q/";

// LevelDB sorts keys by their bytes, so the number is padded with zeros: unpadded, "10" would come
// before "9" and writes would load out of order. Twenty digits hold the largest 64-bit value, and
// the buffer's last byte is for the terminator.
std::string sequence(std::uint64_t key) {
  char text[21];
  std::snprintf(text, sizeof text, "%020llu", static_cast<unsigned long long>(key));
  return text;
}

void check(const leveldb::Status& status) {
  if (!status.ok()) throw FirestoreException("internal", "local store: " + status.ToString());
}

// Visits the records under `prefix` in key order, handing over the key without its prefix. Key and
// value are copies, so a visitor may keep them after the iterator has moved on.
template <typename Visit>
void scan(leveldb::DB& db, const std::string& prefix, Visit visit) {
  std::unique_ptr<leveldb::Iterator> it(db.NewIterator(leveldb::ReadOptions()));
  for (it->Seek(prefix); it->Valid() && it->key().starts_with(prefix); it->Next()) {
    visit(it->key().ToString().substr(prefix.size()), it->value().ToString());
  }
  // A read error also makes the iterator invalid, so the loop ending does not prove that the last
  // record was reached; the status tells the two apart.
  check(it->status());
}

// The database's own files are created readable by the user alone: cached documents and
// writes are the user's data.
class PrivateFilesEnv final : public leveldb::EnvWrapper {
 public:
  // Calls not overridden below are forwarded to the default environment unchanged.
  PrivateFilesEnv() : EnvWrapper(leveldb::Env::Default()) {}

  leveldb::Status NewWritableFile(const std::string& name, leveldb::WritableFile** file) override {
    return privately(name, target()->NewWritableFile(name, file));
  }
  leveldb::Status NewAppendableFile(const std::string& name,
                                    leveldb::WritableFile** file) override {
    return privately(name, target()->NewAppendableFile(name, file));
  }
  leveldb::Status NewLogger(const std::string& name, leveldb::Logger** logger) override {
    return privately(name, target()->NewLogger(name, logger));
  }
  leveldb::Status LockFile(const std::string& name, leveldb::FileLock** lock) override {
    return privately(name, target()->LockFile(name, lock));
  }

 private:
  // Runs once the wrapped call has returned, because the file has to exist before its mode can be
  // set. The status passed back is that of the wrapped call alone.
  static leveldb::Status privately(const std::string& name, leveldb::Status status) {
    if (status.ok()) ::chmod(name.c_str(), S_IRUSR | S_IWUSR);
    return status;
  }
};

// LevelDB keeps the bare pointer for as long as a database is open, so the environment is one
// static object shared by the stores instead of a member of each.
leveldb::Env* privateFilesEnv() {
  static PrivateFilesEnv env;
  return &env;
}

void makePrivateFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  // Asked before anything is created, since afterwards the parent exists in either case. Only a
  // parent made here is restricted; one that was already there keeps its permissions.
  const bool rootMissing = !fs::exists(folder.parent_path());
  std::error_code ignored;
  // A failure is not reported here: without a usable folder, opening the database fails and the
  // constructor throws.
  fs::create_directories(folder, ignored);
  fs::permissions(folder, fs::perms::owner_all, ignored);
  if (rootMissing) fs::permissions(folder.parent_path(), fs::perms::owner_all, ignored);
}

// These codes are written to disk. Changing one makes writes stored earlier undecodable, and
// writes() then leaves them out; the same holds for valueKinds().
const EnumCodes<DocumentWrite::Kind>& writeKinds() {
  static const EnumCodes<DocumentWrite::Kind> codes{{DocumentWrite::Kind::set, "set"},
                                                    {DocumentWrite::Kind::update, "update"},
                                                    {DocumentWrite::Kind::remove, "remove"}};
  return codes;
}

const EnumCodes<FieldValue::Kind>& valueKinds() {
  static const EnumCodes<FieldValue::Kind> codes{
      {FieldValue::Kind::value, "value"},
      {FieldValue::Kind::deleteField, "deleteField"},
      {FieldValue::Kind::arrayUnion, "arrayUnion"},
      {FieldValue::Kind::arrayRemove, "arrayRemove"},
      {FieldValue::Kind::serverTimestamp, "serverTimestamp"}};
  return codes;
}

// An unknown code throws instead of falling back to a default kind, so a record is never read as a
// different operation.
template <typename E>
E decode(const EnumCodes<E>& codes, const Json& code) {
  const auto value = codes.parse(code.get<std::string>());
  if (!value) throw std::invalid_argument("unknown code in a stored write");
  return *value;
}

}  // namespace

LocalStore::LocalStore(const std::filesystem::path& folder) : LocalStore(folder, true) {}

// `strict` is false only for the repaired copy in openRecovering, where reading as much as
// possible matters more than reporting damage.
LocalStore::LocalStore(const std::filesystem::path& folder, bool strict) {
  makePrivateFolder(folder);
  leveldb::Options options;
  options.create_if_missing = true;
  options.env = privateFilesEnv();
  // Damage is reported rather than skipped over silently.
  options.paranoid_checks = strict;
  // Opening appends to the last log and manifest instead of rewriting them: no table write and
  // no disk syncs while the program starts (on a busy disk those took tens of milliseconds).
  options.reuse_logs = true;
  leveldb::DB* db = nullptr;
  const auto status = leveldb::DB::Open(options, folder.string(), &db);
  // The code decides what openRecovering does: "data-loss" has the folder moved aside, while
  // anything else, such as a lock held by another client, leaves it in place.
  if (!status.ok()) {
    throw FirestoreException(status.IsCorruption() ? "data-loss" : "unavailable",
                             "cannot open the local store: " + status.ToString());
  }
  db_.reset(db);
  try {
    // The counter is not stored but derived from the writes still present: with keys 3 and 7 it
    // becomes 8, with none it stays 1. A key that is not a number throws and counts as damage.
    scan(*db_, kWritePrefix, [this](const std::string& key, const std::string&) {
      nextKey_ = std::max<std::uint64_t>(nextKey_, std::stoull(key) + 1);
    });
  } catch (const std::exception& error) {
    throw FirestoreException("data-loss",
                             std::string("the local store is damaged: ") + error.what());
  }
}

std::shared_ptr<LocalStore> LocalStore::openRecovering(const std::filesystem::path& folder,
                                                       std::filesystem::path* movedTo) {
  namespace fs = std::filesystem;
  std::string damage;
  try {
    return std::shared_ptr<LocalStore>(new LocalStore(folder, true));
  } catch (const FirestoreException& error) {
    // Only damage is recovered from; other failures go to the caller with the store untouched.
    if (error.code() != "data-loss") throw;
    damage = error.what();
  }
  const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  auto aside = folder;
  aside += ".damaged-" + std::to_string(stamp);
  // The failed constructor has already released the database, so the folder can be moved. A rename
  // that fails throws, which keeps a fresh store from being opened over the damaged one.
  fs::rename(folder, aside);
  if (movedTo != nullptr) *movedTo = aside;
  // What can still be read is taken from a repaired copy; the damaged folder stays as it was.
  std::vector<PendingWrite> salvaged;
  auto scratch = aside;
  scratch += ".salvage";
  std::error_code ignored;
  try {
    // RepairDB rewrites the files it works on, hence the copy.
    fs::copy(aside, scratch, fs::copy_options::recursive);
    leveldb::Options options;
    options.env = privateFilesEnv();
    leveldb::RepairDB(scratch.string(), options);
    // The temporary store closes at the end of this statement, before its folder is removed below.
    // If anything up to here throws, `salvaged` stays empty.
    salvaged = LocalStore(scratch, false).writes();
  } catch (const std::exception&) {
    // Nothing could be read back: the fresh store starts empty.
  }
  fs::remove_all(scratch, ignored);
  auto fresh = std::shared_ptr<LocalStore>(new LocalStore(folder, true));
  // The writes get new keys in their old order: 4 and 9 become 1 and 2. Cached documents and query
  // keys are not carried over.
  for (const auto& write : salvaged) fresh->addWrite(write.request, write.writes);
  TazelLogger::warning<LocalStore>(
      "The local store was damaged; it was moved aside and a fresh one started",
      {.data =
           Json{{"error", damage}, {"movedTo", aside.string()}, {"keptWrites", salvaged.size()}},
       .method = "openRecovering"});
  return fresh;
}

// Defined here because the header only declares leveldb::DB, and deleting it through the
// unique_ptr needs the full type.
LocalStore::~LocalStore() = default;

// The batch stores both records or neither. A key is used up even when the write fails; the gap
// does no harm, as only the order of keys matters.
std::uint64_t LocalStore::addWrite(const google::firestore::v1::CommitRequest& request,
                                   const std::vector<DocumentWrite>& writes) {
  const auto key = nextKey_++;
  leveldb::WriteBatch batch;
  batch.Put(kWritePrefix + sequence(key), request.SerializeAsString());
  batch.Put(kOwnPrefix + sequence(key), writesToJson(writes).dump());
  check(db_->Write(leveldb::WriteOptions(), &batch));
  return key;
}

// Deleting a key that is absent is no error in LevelDB, so removing a write twice is harmless.
void LocalStore::removeWrite(std::uint64_t key) {
  leveldb::WriteBatch batch;
  batch.Delete(kWritePrefix + sequence(key));
  batch.Delete(kOwnPrefix + sequence(key));
  check(db_->Write(leveldb::WriteOptions(), &batch));
}

std::vector<LocalStore::PendingWrite> LocalStore::writes() const {
  std::vector<PendingWrite> pending;
  scan(*db_, kWritePrefix, [&](const std::string& key, const std::string& value) {
    PendingWrite write;
    // The number is read as decimal despite its leading zeros. The padded text itself is used
    // below to find the matching "o/" record.
    write.key = std::stoull(key);
    std::string own;
    // A record that does not read back is left out rather than sent damaged.
    if (!write.request.ParseFromString(value) ||
        !db_->Get(leveldb::ReadOptions(), kOwnPrefix + key, &own).ok()) {
      return;
    }
    try {
      write.writes = writesFromJson(Json::parse(own));
    } catch (const std::exception&) {
      return;
    }
    pending.push_back(std::move(write));
  });
  return pending;
}

// Replaces any earlier record of the same path. The record carries `exists`, so a document known
// to be absent can be told from one the cache has never seen.
void LocalStore::putDocument(const DocumentSnapshot& snapshot) {
  check(
      db_->Put(leveldb::WriteOptions(), kDocumentPrefix + snapshot.path, documentRecord(snapshot)));
}

void LocalStore::removeDocument(const std::string& path) {
  check(db_->Delete(leveldb::WriteOptions(), kDocumentPrefix + path));
}

// The key is the whole information, so the value is empty and storing it again changes nothing.
void LocalStore::putQuery(const std::string& key) {
  check(db_->Put(leveldb::WriteOptions(), kQueryPrefix + key, ""));
}

std::vector<std::string> LocalStore::queries() const {
  std::vector<std::string> keys;
  scan(*db_, kQueryPrefix,
       [&](const std::string& key, const std::string&) { keys.push_back(key); });
  return keys;
}

std::vector<DocumentSnapshot> LocalStore::documents() const {
  std::vector<DocumentSnapshot> documents;
  scan(*db_, kDocumentPrefix, [&](const std::string& path, const std::string& value) {
    // A damaged copy is dropped; the server has the document.
    if (auto snapshot = documentFromRecord(path, value)) documents.push_back(std::move(*snapshot));
  });
  return documents;
}

// `nextKey_` is left alone, so keys handed out before clearing are not given to new writes while
// this store stays open.
void LocalStore::clear() {
  leveldb::WriteBatch batch;
  std::unique_ptr<leveldb::Iterator> it(db_->NewIterator(leveldb::ReadOptions()));
  for (it->SeekToFirst(); it->Valid(); it->Next()) batch.Delete(it->key());
  check(it->status());
  check(db_->Write(leveldb::WriteOptions(), &batch));
}

// Documents and query keys go in one batch: a query key that outlived its documents would claim
// results the cache no longer holds. scan() strips the prefix, so it is put back for the delete.
void LocalStore::clearDocuments() {
  leveldb::WriteBatch batch;
  for (const char* prefix : {kDocumentPrefix, kQueryPrefix}) {
    scan(*db_, prefix,
         [&](const std::string& key, const std::string&) { batch.Delete(prefix + key); });
  }
  check(db_->Write(leveldb::WriteOptions(), &batch));
}

// Walks the whole database; a pending write counts as two records.
std::size_t LocalStore::recordCount() const {
  std::size_t count = 0;
  std::unique_ptr<leveldb::Iterator> it(db_->NewIterator(leveldb::ReadOptions()));
  for (it->SeekToFirst(); it->Valid(); it->Next()) ++count;
  return count;
}

std::filesystem::path LocalStore::folderFor(const std::filesystem::path& root,
                                            const std::string& uid) {
  if (uid.empty()) return root / "signed-out";
  // Hex doubles the length, so 64 bytes give a name of 130 characters; a hashed uid gives 66. The
  // differing first letters keep the three forms from colliding.
  if (uid.size() > 64) {
    const auto digest =
        QCryptographicHash::hash(QByteArray::fromStdString(uid), QCryptographicHash::Sha256);
    return root / ("h-" + digest.toHex().toStdString());
  }
  // Hex keeps any uid one plain folder name, never a path of its own.
  std::string name = "u-";
  static constexpr char kHex[] = "0123456789abcdef";
  // Each byte becomes two digits, high half first, so "Ab" gives "u-4162". The byte is unsigned
  // because a negative value would index outside the table.
  for (const unsigned char c : uid) {
    name += kHex[c >> 4];
    name += kHex[c & 15];
  }
  return root / name;
}

Json writesToJson(const std::vector<DocumentWrite>& writes) {
  Json list = Json::array();
  for (const auto& write : writes) {
    Json updates = Json::array();
    for (const auto& update : write.updates) {
      // The path is stored as a list of segments, so a field name containing a dot comes back as
      // one segment.
      updates.push_back({{"path", update.path.segments()},
                         {"kind", std::string(valueKinds().name(update.value.kind))},
                         {"value", update.value.value}});
    }
    list.push_back({{"kind", std::string(writeKinds().name(write.kind))},
                    {"path", write.path},
                    {"data", write.data},
                    {"merge", write.merge},
                    {"updates", updates}});
  }
  return list;
}

// The path is left out because it is the record's key; documentFromRecord gets it from there.
std::string documentRecord(const DocumentSnapshot& snapshot) {
  const Json record = {{"id", snapshot.id},
                       {"exists", snapshot.exists},
                       {"data", snapshot.data},
                       {"updateTime", snapshot.updateTime}};
  return record.dump();
}

std::optional<DocumentSnapshot> documentFromRecord(const std::string& path,
                                                   std::string_view record) {
  try {
    const auto json = Json::parse(record);
    DocumentSnapshot snapshot;
    snapshot.path = path;
    snapshot.id = json.at("id").get<std::string>();
    snapshot.exists = json.at("exists").get<bool>();
    snapshot.data = json.at("data");
    snapshot.updateTime = json.at("updateTime").get<std::string>();
    return snapshot;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A missing entry or unknown code throws for the whole list, so writes() drops that pending write
// entirely instead of loading part of a commit.
std::vector<DocumentWrite> writesFromJson(const Json& json) {
  std::vector<DocumentWrite> writes;
  for (const auto& item : json) {
    DocumentWrite write;
    write.kind = decode(writeKinds(), item.at("kind"));
    write.path = item.at("path").get<std::string>();
    write.data = item.at("data");
    write.merge = item.at("merge").get<bool>();
    for (const auto& update : item.at("updates")) {
      write.updates.push_back({FieldPath::of(update.at("path").get<std::vector<std::string>>()),
                               {decode(valueKinds(), update.at("kind")), update.at("value")}});
    }
    writes.push_back(std::move(write));
  }
  return writes;
}

}  // namespace meridale::firestore_detail
