#pragma once

#include <google/firestore/v1/firestore.pb.h>
#include <records/json.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "firestore/firestore_types.h"

namespace leveldb {
class DB;
}

namespace meridale::firestore_detail {

// One user's documents and unacknowledged writes on disk, so both outlive the client. Pending
// writes are keyed by a rising sequence number, so they load in the order they were made. The
// folder and its files are the user's alone (0700 and 0600).
class LocalStore {
 public:
  // Throws FirestoreException("unavailable") when the folder cannot be opened (for example
  // while another client holds it) and "data-loss" when the store in it is damaged.
  explicit LocalStore(const std::filesystem::path& folder);
  // Opens the store in `folder`. A damaged one is moved aside to "<folder>.damaged-<time>"
  // (kept for a report) and a fresh store takes its place, holding the pending writes that
  // could still be read from the damaged one; `movedTo`, when given, is set to where it went.
  static std::shared_ptr<LocalStore> openRecovering(const std::filesystem::path& folder,
                                                    std::filesystem::path* movedTo = nullptr);
  ~LocalStore();
  LocalStore(const LocalStore&) = delete;
  LocalStore& operator=(const LocalStore&) = delete;

  struct PendingWrite {
    std::uint64_t key = 0;
    google::firestore::v1::CommitRequest request;
    std::vector<DocumentWrite> writes;
  };

  // Stores a write and returns its key.
  std::uint64_t addWrite(const google::firestore::v1::CommitRequest& request,
                         const std::vector<DocumentWrite>& writes);
  void removeWrite(std::uint64_t key);
  std::vector<PendingWrite> writes() const;

  void putDocument(const DocumentSnapshot& snapshot);
  void removeDocument(const std::string& path);
  std::vector<DocumentSnapshot> documents() const;

  // Queries the server has answered, by their key: the cached documents hold their results.
  void putQuery(const std::string& key);
  std::vector<std::string> queries() const;

  // Removes every record.
  void clear();
  // Removes the cached documents and queries; the writes stay for the user's next session.
  void clearDocuments();
  // How many records are stored.
  std::size_t recordCount() const;

  // The folder of `uid`'s store under `root`: uids are escaped into one safe segment, and long
  // ones hashed so the name stays within what file systems allow.
  static std::filesystem::path folderFor(const std::filesystem::path& root, const std::string& uid);

 private:
  LocalStore(const std::filesystem::path& folder, bool strict);

  std::unique_ptr<leveldb::DB> db_;
  std::uint64_t nextKey_ = 1;
};

// A cached document as its stored record, and back; a record that does not read gives nothing.
std::string documentRecord(const DocumentSnapshot& snapshot);
std::optional<DocumentSnapshot> documentFromRecord(const std::string& path,
                                                   std::string_view record);

// The client's writes as stored records.
Json writesToJson(const std::vector<DocumentWrite>& writes);
std::vector<DocumentWrite> writesFromJson(const Json& json);

}  // namespace meridale::firestore_detail
