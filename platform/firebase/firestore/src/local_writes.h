#pragma once

#include <records/json.h>

#include <optional>

#include "firestore/firebase_firestore.h"
#include "firestore/firestore_types.h"

// What the client shows of its own writes before the server has them: a write applied to the
// local copy of a document, and whether a document belongs to a query.
namespace meridale::firestore_detail {

// The document after `write` (none: deleted or, for an update, still missing).
std::optional<Json> applyWrite(const DocumentWrite& write, std::optional<Json> document);

// Whether `data` passes every filter of `query` and has every field it orders by.
bool matchesQuery(const Query& query, const Json& data);

}  // namespace meridale::firestore_detail
