/*
 * Translates JSON documents, writes and queries into Firestore's protobuf messages and turns the
 * server's documents back into JSON snapshots. Outgoing data goes through toValue, which toWrite
 * uses for document fields and toQuerySpec for filter values; incoming documents go through
 * toSnapshot, whose nested values are handled by fromFields and fromValue calling each other. The
 * rest lets a client work on results locally: update times as comparable versions, a text key per
 * query, and a sort order for snapshots. The functions share no mutable state, so they may be
 * called in any order; input the protocol cannot carry is refused with an "invalid-argument"
 * exception.
 */
#include "protocol.h"

#include <QByteArray>

#include <algorithm>

#include <date/date.h>
#include <chrono>

namespace meridale::firestore_detail {

namespace v1 = google::firestore::v1;

v1::Value toValue(const Json& json) {
  v1::Value value;
  switch (json.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      value.set_null_value(google::protobuf::NULL_VALUE);
      break;
    case Json::value_t::boolean:
      value.set_boolean_value(json.get<bool>());
      break;
    case Json::value_t::number_integer:
      value.set_integer_value(json.get<std::int64_t>());
      break;
    // The JSON library keeps parsed non-negative integers as unsigned, so a plain 5 arrives here.
    // The protocol's integer is signed 64-bit: 9223372036854775807 passes, while one more throws,
    // since the cast would turn it into a negative number.
    case Json::value_t::number_unsigned: {
      const auto number = json.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(INT64_MAX)) {
        throw FirestoreException("invalid-argument", "integer out of range: " + json.dump());
      }
      value.set_integer_value(static_cast<std::int64_t>(number));
      break;
    }
    case Json::value_t::number_float:
      value.set_double_value(json.get<double>());
      break;
    case Json::value_t::string:
      value.set_string_value(json.get<std::string>());
      break;
    case Json::value_t::binary:
      value.set_bytes_value(std::string(json.get_binary().begin(), json.get_binary().end()));
      break;
    case Json::value_t::array: {
      // Taking the mutable member selects the array alternative even if the loop adds nothing, so
      // [] is sent as an empty array and not as a value without a type. The object case relies on
      // the same for {}.
      auto* array = value.mutable_array_value();
      for (const auto& element : json) *array->add_values() = toValue(element);
      break;
    }
    case Json::value_t::object: {
      auto* fields = value.mutable_map_value()->mutable_fields();
      for (const auto& [key, element] : json.items()) (*fields)[key] = toValue(element);
      break;
    }
  }
  return value;
}

namespace {

std::string timestampText(const google::protobuf::Timestamp& timestamp) {
  using namespace std::chrono;
  // The protocol's range is the years 1 to 9999; a value beyond it is held at its edge rather
  // than overflowing the conversion to microseconds.
  constexpr std::int64_t kFirst = -62'135'596'800;  // 0001-01-01T00:00:00Z
  constexpr std::int64_t kLast = 253'402'300'799;   // 9999-12-31T23:59:59Z
  // Nanoseconds are cut, not rounded, to microseconds: 1999 ns gives 1 µs. With the seconds
  // clamped, the largest count is about 2.5e17, well inside 64 bits. The format prints six
  // decimals, so 1 s and 500000000 ns become "1970-01-01T00:00:01.500000Z", and the fixed width
  // makes comparing the texts compare the times.
  const sys_time<microseconds> time{
      seconds(std::clamp<std::int64_t>(timestamp.seconds(), kFirst, kLast)) +
      microseconds(std::clamp<std::int32_t>(timestamp.nanos(), 0, 999'999'999) / 1000)};
  return date::format("%FT%TZ", time);
}

// Map fields come in hash order; keep them sorted so equal documents give equal JSON.
Json fromFields(const google::protobuf::Map<std::string, v1::Value>& fields) {
  // Pointers spare copying the keys; they stay valid because the map is not changed while they are
  // in use.
  std::vector<const std::string*> keys;
  keys.reserve(fields.size());
  for (const auto& [key, value] : fields) keys.push_back(&key);
  std::sort(keys.begin(), keys.end(), [](auto* a, auto* b) { return *a < *b; });
  Json object = Json::object();
  for (const auto* key : keys) object[*key] = fromValue(fields.at(*key));
  return object;
}

}  // namespace

// Several protocol types share one JSON form here: timestamps, bytes and references all become
// strings, and a geo point becomes an ordinary object. Passing the result to toValue therefore
// gives a string or map value, not the original type.
Json fromValue(const v1::Value& value) {
  switch (value.value_type_case()) {
    case v1::Value::kBooleanValue:
      return value.boolean_value();
    case v1::Value::kIntegerValue:
      return value.integer_value();
    case v1::Value::kDoubleValue:
      return value.double_value();
    case v1::Value::kTimestampValue:
      return timestampText(value.timestamp_value());
    case v1::Value::kStringValue:
      return value.string_value();
    case v1::Value::kBytesValue:
      // Raw bytes need not be valid UTF-8, which the JSON library demands when it dumps a string;
      // base64 text is plain ASCII.
      return QByteArray::fromStdString(value.bytes_value()).toBase64().toStdString();
    case v1::Value::kReferenceValue:
      return value.reference_value();
    case v1::Value::kGeoPointValue:
      return Json{{"latitude", value.geo_point_value().latitude()},
                  {"longitude", value.geo_point_value().longitude()}};
    case v1::Value::kArrayValue: {
      Json array = Json::array();
      for (const auto& element : value.array_value().values()) array.push_back(fromValue(element));
      return array;
    }
    case v1::Value::kMapValue:
      return fromFields(value.map_value().fields());
    // Covers the explicit null as well as a value with no type set.
    default:
      return nullptr;
  }
}

namespace {

std::string documentName(const std::string& path, const std::string& documentsRoot) {
  FirebaseFirestore::splitPath(path, true);
  return documentsRoot + "/" + path;
}

// The paths of every leaf of `data` (a value that is not an object, or an empty object).
void leafPaths(const Json& data, std::vector<std::string>& prefix,
               google::protobuf::RepeatedPtrField<std::string>& paths) {
  // The prefix works as a stack: each key is pushed, used and popped, so it is unchanged on
  // return. For {"a":{"b":1},"c":{}} the paths are a.b and c. Arrays count as leaves, and an empty
  // object must too, or the mask would not mention it and the server would ignore it.
  for (const auto& [key, value] : data.items()) {
    prefix.push_back(key);
    if (value.is_object() && !value.empty()) {
      leafPaths(value, prefix, paths);
    } else {
      *paths.Add() = FieldPath::of(prefix).canonical();
    }
    prefix.pop_back();
  }
}

// Sets the value at `segments` inside the nested maps of `fields`.
void putField(google::protobuf::Map<std::string, v1::Value>& fields,
              const std::vector<std::string>& segments, std::size_t index, const Json& value) {
  // The lookup creates a missing slot, and a slot holding another type is switched to a map on the
  // way down. Updates below one parent therefore meet in the same map: a.b = 1 and then a.c = 2
  // give a: {b: 1, c: 2}. The segments must not be empty, which toWrite checks first.
  auto& slot = fields[segments[index]];
  if (index + 1 == segments.size()) {
    slot = toValue(value);
    return;
  }
  if (!slot.has_map_value()) slot.mutable_map_value();
  putField(*slot.mutable_map_value()->mutable_fields(), segments, index + 1, value);
}

v1::ArrayValue toArray(const Json& elements) {
  // Without this check another type would pass silently: reading array_value() from a value that
  // holds none yields an empty array, and the transform would do nothing.
  if (!elements.is_array()) {
    throw FirestoreException("invalid-argument", "array union and remove take an array");
  }
  return toValue(elements).array_value();
}

}  // namespace

v1::Write toWrite(const DocumentWrite& write, const std::string& documentsRoot) {
  v1::Write out;
  const std::string name = documentName(write.path, documentsRoot);
  switch (write.kind) {
    case DocumentWrite::Kind::remove:
      out.set_delete_(name);
      break;
    case DocumentWrite::Kind::set: {
      // Reading map_value() from a value that is not a map yields an empty one, so without this
      // check a set with, say, a string would write a document with no fields.
      if (!write.data.is_object()) {
        throw FirestoreException("invalid-argument", "document data must be an object");
      }
      auto* document = out.mutable_update();
      document->set_name(name);
      *document->mutable_fields() = toValue(write.data).map_value().fields();
      // Without a mask the server replaces the whole document; with one it touches just the named
      // fields and keeps the others. Merging {} still makes the mask present, only empty, so
      // existing fields survive.
      if (write.merge) {
        std::vector<std::string> prefix;
        leafPaths(write.data, prefix, *out.mutable_update_mask()->mutable_field_paths());
      }
      break;
    }
    case DocumentWrite::Kind::update: {
      auto* document = out.mutable_update();
      document->set_name(name);
      // Created before the loop so that it is present even when the updates add nothing to it. An
      // update made up only of transforms carries a document without fields, and without a mask
      // that would overwrite everything stored.
      auto* mask = out.mutable_update_mask();
      for (const auto& update : write.updates) {
        if (update.path.segments().empty()) {
          throw FirestoreException("invalid-argument", "empty field path");
        }
        const std::string field = update.path.canonical();
        switch (update.value.kind) {
          case FieldValue::Kind::value:
            putField(*document->mutable_fields(), update.path.segments(), 0, update.value.value);
            mask->add_field_paths(field);
            break;
          case FieldValue::Kind::deleteField:
            // A field named in the mask but absent from the document is deleted by the server, so
            // no value is put here.
            mask->add_field_paths(field);
            break;
          case FieldValue::Kind::arrayUnion: {
            auto* transform = out.add_update_transforms();
            transform->set_field_path(field);
            *transform->mutable_append_missing_elements() = toArray(update.value.value);
            break;
          }
          case FieldValue::Kind::arrayRemove: {
            auto* transform = out.add_update_transforms();
            transform->set_field_path(field);
            *transform->mutable_remove_all_from_array() = toArray(update.value.value);
            break;
          }
          case FieldValue::Kind::serverTimestamp: {
            auto* transform = out.add_update_transforms();
            transform->set_field_path(field);
            // The server fills in the time at which it handles the request; no local clock is
            // involved.
            transform->set_set_to_server_value(v1::DocumentTransform::FieldTransform::REQUEST_TIME);
            break;
          }
        }
      }
      // An update never creates a document.
      out.mutable_current_document()->set_exists(true);
      break;
    }
  }
  return out;
}

QuerySpec toQuerySpec(const Query& query, const std::string& documentsRoot) {
  const auto segments = FirebaseFirestore::splitPath(query.collectionPath(), false);
  QuerySpec spec;
  spec.parent = documentsRoot;
  // Everything before the last segment belongs to the parent: "rooms/r1/messages" gives the parent
  // root + "/rooms/r1" and the collection id "messages". A top-level collection leaves the root
  // itself as parent.
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) spec.parent += "/" + segments[i];
  auto& structured = spec.query;
  structured.add_from()->set_collection_id(segments.back());

  std::vector<v1::StructuredQuery::Filter> filters;
  for (const auto& filter : query.filters()) {
    v1::StructuredQuery::Filter out;
    const std::string field = filter.field.canonical();
    // The protocol tests a field for null with a unary filter that carries no value. Looking for
    // null inside an array has no unary form, so arrayContains stays a field filter.
    if (filter.value.is_null() && filter.op != QueryFilter::Op::arrayContains) {
      auto* unary = out.mutable_unary_filter();
      unary->mutable_field()->set_field_path(field);
      unary->set_op(filter.op == QueryFilter::Op::equal
                        ? v1::StructuredQuery::UnaryFilter::IS_NULL
                        : v1::StructuredQuery::UnaryFilter::IS_NOT_NULL);
    } else {
      auto* fieldFilter = out.mutable_field_filter();
      fieldFilter->mutable_field()->set_field_path(field);
      switch (filter.op) {
        case QueryFilter::Op::equal:
          fieldFilter->set_op(v1::StructuredQuery::FieldFilter::EQUAL);
          break;
        case QueryFilter::Op::notEqual:
          fieldFilter->set_op(v1::StructuredQuery::FieldFilter::NOT_EQUAL);
          break;
        case QueryFilter::Op::arrayContains:
          fieldFilter->set_op(v1::StructuredQuery::FieldFilter::ARRAY_CONTAINS);
          break;
      }
      *fieldFilter->mutable_value() = toValue(filter.value);
    }
    filters.push_back(std::move(out));
  }
  // A single filter stands alone and several are joined with AND; with none, the where clause
  // stays unset and the query matches without conditions.
  if (filters.size() == 1) {
    *structured.mutable_where() = std::move(filters.front());
  } else if (filters.size() > 1) {
    auto* composite = structured.mutable_where()->mutable_composite_filter();
    composite->set_op(v1::StructuredQuery::CompositeFilter::AND);
    for (auto& filter : filters) *composite->add_filters() = std::move(filter);
  }
  for (const auto& order : query.orders()) {
    auto* out = structured.add_order_by();
    out->mutable_field()->set_field_path(order.field.canonical());
    out->set_direction(order.descending ? v1::StructuredQuery::DESCENDING
                                        : v1::StructuredQuery::ASCENDING);
  }
  if (query.limitCount()) structured.mutable_limit()->set_value(*query.limitCount());
  return spec;
}

// A name that does not lie below the root comes back whole, and so does the bare root with its
// slash. The length test comes first, which keeps the later index inside the name.
std::string relativePath(const std::string& name, const std::string& documentsRoot) {
  // Only the root and its slash go: cutting one more byte of another name could split a
  // character and leave text that cannot be cached.
  if (name.size() > documentsRoot.size() + 1 &&
      name.compare(0, documentsRoot.size(), documentsRoot) == 0 &&
      name[documentsRoot.size()] == '/') {
    return name.substr(documentsRoot.size() + 1);
  }
  return name;
}

DocumentSnapshot toSnapshot(const v1::Document& document, const std::string& documentsRoot) {
  DocumentSnapshot snapshot;
  snapshot.path = relativePath(document.name(), documentsRoot);
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path becomes the id.
  snapshot.id = snapshot.path.substr(snapshot.path.rfind('/') + 1);
  snapshot.exists = true;
  snapshot.data = fromFields(document.fields());
  snapshot.updateTime =
      versionText({document.update_time().seconds(), document.update_time().nanos()});
  return snapshot;
}

// Reverses versionText. The part after the dot is a count of nanoseconds, not a decimal fraction:
// "12.5" is {12, 5}, five nanoseconds past second 12. Text that is empty, has no dot or does not
// parse gives {0, 0}, which sorts before every later time.
Version versionOf(const std::string& updateTime) {
  const auto dot = updateTime.find('.');
  if (updateTime.empty() || dot == std::string::npos) return {};
  try {
    return {std::stoll(updateTime.substr(0, dot)), std::stoi(updateTime.substr(dot + 1))};
  } catch (const std::exception&) {
    return {};
  }
}

std::string versionText(Version version) {
  return std::to_string(version.first) + "." + std::to_string(version.second);
}

std::string queryKey(const Query& query) {
  Json key = {{"collection", query.collectionPath()}};
  Json& filters = key["filters"] = Json::array();
  for (const auto& filter : query.filters()) {
    // Segments are stored as a list, so a field literally named "a.b" differs from b inside a.
    // Filters and orders keep their given sequence: the same filters listed differently give
    // another key.
    filters.push_back({filter.field.segments(), static_cast<int>(filter.op), filter.value});
  }
  Json& orders = key["orders"] = Json::array();
  for (const auto& order : query.orders()) {
    orders.push_back({order.field.segments(), order.descending});
  }
  key["limit"] = query.limitCount() ? Json(*query.limitCount()) : Json(nullptr);
  return key.dump();
}

DocumentSnapshot missingSnapshot(const std::string& path) {
  DocumentSnapshot snapshot;
  snapshot.path = path;
  snapshot.id = path.substr(path.rfind('/') + 1);
  return snapshot;
}

namespace {

// The server's order of value types: null, booleans, numbers, timestamps, strings, bytes,
// references, geo points, arrays, maps.
int typeRank(const Json& value) {
  // Ranks follow the JSON type, so timestamps, bytes and references, which fromValue turned into
  // strings, rank 4, and geo points rank 9 with the maps.
  switch (value.type()) {
    case Json::value_t::null:
      return 0;
    case Json::value_t::boolean:
      return 1;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return 2;
    case Json::value_t::string:
      return 4;
    case Json::value_t::array:
      return 8;
    default:
      return 9;
  }
}

int compareValues(const Json& a, const Json& b) {
  const int rankA = typeRank(a);
  const int rankB = typeRank(b);
  if (rankA != rankB) return rankA < rankB ? -1 : 1;
  // Equality is settled here, so the number branches below need only tell smaller from larger.
  if (a == b) return 0;
  if (a.is_number() && b.is_number()) {
    if (a.is_number_float() || b.is_number_float()) {
      return a.get<double>() < b.get<double>() ? -1 : 1;
    }
    // Two integers are compared as integers because a double cannot tell 9007199254740992 from
    // 9007199254740993.
    return a.get<std::int64_t>() < b.get<std::int64_t>() ? -1 : 1;
  }
  if (a.is_array()) {
    // The first differing element decides, so [2] sorts after [1, 9]; if one array is a prefix of
    // the other, the shorter comes first.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      if (const int c = compareValues(a[i], b[i]); c != 0) return c;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
  }
  return a < b ? -1 : 1;
}

}  // namespace

bool queryLess(const Query& query, const DocumentSnapshot& a, const DocumentSnapshot& b) {
  // An inequality without explicit ordering is ordered by its field first, as the server does.
  std::vector<QueryOrder> orders = query.orders();
  if (orders.empty()) {
    for (const auto& filter : query.filters()) {
      if (filter.op == QueryFilter::Op::notEqual) {
        orders.push_back({filter.field, false});
        break;
      }
    }
  }
  bool lastDescending = false;
  for (const auto& order : orders) {
    lastDescending = order.descending;
    int c = 0;
    if (order.field == FieldPath::documentId()) {
      c = a.path.compare(b.path);
    } else {
      c = compareValues(a.get(order.field), b.get(order.field));
    }
    if (c != 0) return order.descending ? c > 0 : c < 0;
  }
  // Ties fall back to the path in the direction of the last order: with age descending, two
  // documents of equal age sort "u/b" before "u/a". Equal paths give false both ways, as sorting
  // requires.
  return lastDescending ? a.path > b.path : a.path < b.path;
}

}  // namespace meridale::firestore_detail
