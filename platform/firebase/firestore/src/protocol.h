#pragma once

#include <google/firestore/v1/document.pb.h>
#include <google/firestore/v1/query.pb.h>
#include <google/firestore/v1/write.pb.h>
#include <records/json.h>

#include <cstdint>
#include <string>
#include <utility>

#include "firestore/firebase_firestore.h"
#include "firestore/firestore_types.h"

// Translation between the client's own terms (JSON data, paths, writes, queries) and the
// messages of the protocol.
namespace meridale::firestore_detail {

google::firestore::v1::Value toValue(const Json& json);
Json fromValue(const google::firestore::v1::Value& value);

google::firestore::v1::Write toWrite(const DocumentWrite& write, const std::string& documentsRoot);

// The parent ("…/documents" or a document's name) and the structured query.
struct QuerySpec {
  std::string parent;
  google::firestore::v1::StructuredQuery query;
};
QuerySpec toQuerySpec(const Query& query, const std::string& documentsRoot);

// "…/documents/a/b" → "a/b".
std::string relativePath(const std::string& name, const std::string& documentsRoot);

DocumentSnapshot toSnapshot(const google::firestore::v1::Document& document,
                            const std::string& documentsRoot);
DocumentSnapshot missingSnapshot(const std::string& path);

// A server time as (seconds, nanos).
using Version = std::pair<std::int64_t, std::int32_t>;
// A snapshot's update time ("seconds.nanos") as a version; {} when it has none.
Version versionOf(const std::string& updateTime);
std::string versionText(Version version);

// The same text for queries that ask for the same documents, so results can be remembered per
// query.
std::string queryKey(const Query& query);

// Orders snapshots the way the query orders them (its order fields, then the document name).
bool queryLess(const Query& query, const DocumentSnapshot& a, const DocumentSnapshot& b);

}  // namespace meridale::firestore_detail
