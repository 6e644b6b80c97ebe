#pragma once

#include <records/json.h>

#include <string>
#include <string_view>
#include <vector>

namespace meridale {

// A field of a document by its segments. Dotted text splits at dots; `of` takes the segments
// literally, so ids containing dots or other punctuation address exactly one key.
class FieldPath {
 public:
  FieldPath(const char* dotted);         // NOLINT(google-explicit-constructor)
  FieldPath(const std::string& dotted);  // NOLINT(google-explicit-constructor)
  static FieldPath of(std::vector<std::string> segments);
  // The id of the document itself, for ordering.
  static FieldPath documentId();

  const std::vector<std::string>& segments() const { return segments_; }
  // The server's form: segments joined by dots, each quoted with backticks unless it is a
  // plain identifier.
  std::string canonical() const;

  friend bool operator==(const FieldPath&, const FieldPath&) = default;

 private:
  FieldPath() = default;
  std::vector<std::string> segments_;
};

// A value to write into one field: a plain value or one of the server-side operations.
struct FieldValue {
  enum class Kind { value, deleteField, arrayUnion, arrayRemove, serverTimestamp };
  Kind kind = Kind::value;
  Json value;  // the value, or the array of elements to add or remove

  static FieldValue of(Json value) { return {Kind::value, std::move(value)}; }
  static FieldValue deleteField() { return {Kind::deleteField, nullptr}; }
  static FieldValue arrayUnion(Json elements) { return {Kind::arrayUnion, std::move(elements)}; }
  static FieldValue arrayRemove(Json elements) { return {Kind::arrayRemove, std::move(elements)}; }
  static FieldValue serverTimestamp() { return {Kind::serverTimestamp, nullptr}; }

  friend bool operator==(const FieldValue&, const FieldValue&) = default;
};

struct FieldUpdate {
  FieldPath path;
  FieldValue value;
  friend bool operator==(const FieldUpdate&, const FieldUpdate&) = default;
};

// One write of a batch, in the client's own terms (what the server is asked to do).
struct DocumentWrite {
  enum class Kind { set, update, remove };
  Kind kind = Kind::set;
  std::string path;  // "collection/id[/collection/id...]"
  Json data;         // set: the document's fields
  bool merge = false;
  std::vector<FieldUpdate> updates;  // update: the fields to change

  friend bool operator==(const DocumentWrite&, const DocumentWrite&) = default;
};

struct SetOptions {
  // Only the fields present in the data are written; the others keep their values.
  bool merge = false;
};

// Where a read is answered from. The default asks the server and falls back to the cache when
// the network is off or the server cannot be reached.
enum class Source { defaultSource, server, cache };

struct SnapshotMetadata {
  bool hasPendingWrites = false;
  bool isFromCache = false;
  friend bool operator==(const SnapshotMetadata&, const SnapshotMetadata&) = default;
};

struct DocumentSnapshot {
  std::string id;
  std::string path;
  bool exists = false;
  Json data;  // an object when the document exists, null otherwise
  SnapshotMetadata metadata;
  // Server's update time ("seconds.nanos"), used to tell changed documents apart.
  std::string updateTime;

  // The value at a dotted field path, or null when absent.
  Json get(const FieldPath& field) const;
};

struct DocumentChange {
  enum class Type { added, modified, removed };
  Type type = Type::added;
  DocumentSnapshot doc;
  int oldIndex = -1;  // -1 for added
  int newIndex = -1;  // -1 for removed
};

struct QuerySnapshot {
  std::vector<DocumentSnapshot> docs;
  std::vector<DocumentChange> docChanges;
  SnapshotMetadata metadata;
  bool empty() const { return docs.empty(); }
  std::size_t size() const { return docs.size(); }
};

}  // namespace meridale
