/*
 * Works out locally what a document will hold once one of the client's writes is applied, and
 * whether given data belongs in a query's results. applyWrite takes a document's data, or nothing
 * when it does not exist, and returns the new state in the same form, so its result can be fed to
 * the next write. matchesQuery tests filters and the presence of ordered fields, but does no
 * sorting. Neither keeps state between calls.
 */
#include "local_writes.h"

#include <algorithm>

namespace meridale::firestore_detail {

namespace {

// Only non-empty maps are merged key by key; arrays, scalars and empty maps replace what was
// there. Merging {"a":{"y":3}} into {"a":{"x":1,"y":2}} gives {"a":{"x":1,"y":3}}, while {"a":{}}
// empties `a`.
void mergeInto(Json& target, const Json& source) {
  for (const auto& [key, value] : source.items()) {
    if (value.is_object() && !value.empty()) {
      if (!target[key].is_object()) target[key] = Json::object();
      mergeInto(target[key], value);
    } else {
      target[key] = value;
    }
  }
}

// The slot at `segments`, creating maps on the way (replacing what is not a map).
Json& slotAt(Json& document, const std::vector<std::string>& segments) {
  // `segments` must not be empty. For a.b on {"a":5}, the 5 is replaced by a map and the slot
  // returned is a new null inside it.
  Json* node = &document;
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    if (!(*node)[segments[i]].is_object()) (*node)[segments[i]] = Json::object();
    node = &(*node)[segments[i]];
  }
  return (*node)[segments.back()];
}

// Unlike slotAt it creates nothing: a path that is not there leaves the document as it was. A map
// emptied by the removal stays, as {}.
void eraseAt(Json& document, const std::vector<std::string>& segments) {
  Json* node = &document;
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    const auto found = node->find(segments[i]);
    if (found == node->end() || !found->is_object()) return;
    node = &*found;
  }
  node->erase(segments.back());
}

}  // namespace

std::optional<Json> applyWrite(const DocumentWrite& write, std::optional<Json> document) {
  switch (write.kind) {
    case DocumentWrite::Kind::remove:
      return std::nullopt;
    case DocumentWrite::Kind::set:
      // Without merge the old content is dropped; with merge, a missing document is created from
      // the data alone.
      if (!write.merge || !document) {
        Json fresh = Json::object();
        if (write.merge) {
          mergeInto(fresh, write.data);
        } else {
          fresh = write.data;
        }
        return fresh;
      }
      mergeInto(*document, write.data);
      return document;
    case DocumentWrite::Kind::update:
      if (!document) return std::nullopt;  // the server will refuse it
      // Updates run in order on the same document, so a later one sees what earlier ones changed.
      for (const auto& update : write.updates) {
        const auto& segments = update.path.segments();
        switch (update.value.kind) {
          case FieldValue::Kind::value:
            slotAt(*document, segments) = update.value.value;
            break;
          case FieldValue::Kind::deleteField:
            eraseAt(*document, segments);
            break;
          case FieldValue::Kind::serverTimestamp:
            slotAt(*document, segments) = nullptr;  // unknown until the server sets it
            break;
          case FieldValue::Kind::arrayUnion: {
            Json& slot = slotAt(*document, segments);
            if (!slot.is_array()) slot = Json::array();
            // Checked against the growing array, so repeats within the update are dropped too:
            // [1,2] with [2,3,3] gives [1,2,3].
            for (const auto& element : update.value.value) {
              if (std::find(slot.begin(), slot.end(), element) == slot.end())
                slot.push_back(element);
            }
            break;
          }
          case FieldValue::Kind::arrayRemove: {
            Json& slot = slotAt(*document, segments);
            if (!slot.is_array()) {
              slot = Json::array();
              break;
            }
            Json kept = Json::array();
            // Every equal element goes, not just the first: [1,2,1] without [1] gives [2].
            for (const auto& element : slot) {
              if (std::find(update.value.value.begin(), update.value.value.end(), element) ==
                  update.value.value.end()) {
                kept.push_back(element);
              }
            }
            slot = std::move(kept);
            break;
          }
        }
      }
      return document;
  }
  return document;
}

bool matchesQuery(const Query& query, const Json& data) {
  // A null pointer means the field is missing, which differs from a field holding JSON null.
  const auto valueAt = [&data](const FieldPath& field) -> const Json* {
    const Json* node = &data;
    for (const auto& segment : field.segments()) {
      if (!node->is_object() || !node->contains(segment)) return nullptr;
      node = &(*node)[segment];
    }
    return node;
  };
  for (const auto& filter : query.filters()) {
    const Json* node = valueAt(filter.field);
    switch (filter.op) {
      case QueryFilter::Op::equal:
        if (!node || *node != filter.value) return false;
        break;
      case QueryFilter::Op::notEqual:
        // A missing field fails this filter too, although it equals nothing.
        if (!node || *node == filter.value) return false;
        break;
      case QueryFilter::Op::arrayContains:
        if (!node || !node->is_array() ||
            std::find(node->begin(), node->end(), filter.value) == node->end()) {
          return false;
        }
        break;
    }
  }
  // The server leaves out documents that lack a field the query orders by.
  for (const auto& order : query.orders()) {
    // The document id is not part of the data, so it is exempt. A field holding null counts as
    // present, so a pending server timestamp does not drop its document here.
    if (!(order.field == FieldPath::documentId()) && !valueAt(order.field)) return false;
  }
  return true;
}

}  // namespace meridale::firestore_detail
