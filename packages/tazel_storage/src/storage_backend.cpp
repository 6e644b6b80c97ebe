/*
 * Supplies the parts of a storage backend that can be built from its primitive operations. Prefix
 * queries are derived from getKeys and getAll, and bytes and JSON are stored as text through
 * setString. The JSON getters read that text back and check its shape. A backend with a faster
 * native way can override such a default, as the preferences backend does for prefix queries.
 */
#include "tazel_storage/storage_backend.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <tazel_logger/type_name.h>

#include "tazel_storage/json_codec.h"
#include "tazel_storage/storage_errors.h"

namespace meridale {

// typeid on the dereferenced object yields the derived class, so messages name the concrete
// backend.
std::string StorageBackend::runtimeTypeName() const {
  return meridale::runtimeTypeName(typeid(*this));
}

std::vector<std::pair<std::string, StoredValue>> StorageBackend::getAllWithPrefix(
    const std::string& prefix) {
  OrderedSet<std::string> keys;
  for (const auto& key : getKeys())
    if (key.starts_with(prefix)) keys.insert(key);
  std::vector<std::pair<std::string, StoredValue>> out;
  if (keys.empty()) return out;
  auto values = getAll(keys);
  std::vector<std::string> ordered = keys.values();
  // The result is ordered by key bytes, whatever order getKeys uses.
  std::sort(ordered.begin(), ordered.end());
  out.reserve(ordered.size());
  for (auto& key : ordered) {
    // A key that getAll does not return is skipped, not reported with an empty value.
    if (const StoredValue* value = values.find(key)) out.emplace_back(std::move(key), *value);
  }
  return out;
}

void StorageBackend::forEachWithPrefix(const std::string& prefix, const EntryVisitor& visit) {
  for (const auto& [key, value] : getAllWithPrefix(prefix)) visit(key, viewOf(value));
}

void StorageBackend::setBytes(const std::string& key, const QByteArray& bytes) {
  setString(key, bytes.toBase64().toStdString());
}

void StorageBackend::setStringList(const std::string& key, const Json& value) {
  setString(key, jsonEncode(value));
}

void StorageBackend::writeStored(const std::string& key, const StoredValue& value) {
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string>) {
          setString(key, v);
        } else if constexpr (std::is_same_v<V, std::int64_t>) {
          setInt(key, v);
        } else if constexpr (std::is_same_v<V, double>) {
          setDouble(key, v);
        } else {
          // Kinds not named above end here as booleans, so a new alternative in StoredValue needs
          // its own branch.
          setBool(key, v);
        }
      },
      value);
}

// Missing text, malformed JSON and JSON that is not an object all give nullopt.
std::optional<Json> StorageBackend::getJson(const std::string& key) {
  auto text = getString(key);
  if (!text) return std::nullopt;
  auto decoded = tryJsonDecode(*text);
  if (!decoded || !decoded->is_object()) return std::nullopt;
  return decoded;
}

std::optional<std::vector<Json>> StorageBackend::getJsonList(const std::string& key) {
  auto text = getString(key);
  if (!text) return std::nullopt;
  auto decoded = tryJsonDecode(*text);
  if (!decoded || !decoded->is_array()) return std::nullopt;
  std::vector<Json> out;
  out.reserve(decoded->size());
  for (auto& item : *decoded) {
    // A list with a wrong element throws instead of giving nullopt: [{"a":1},2] fails at the 2,
    // and no partial list is returned.
    if (!item.is_object()) {
      throw TypeError(std::string("Expected a list of JSON objects, found ") + item.type_name() +
                      " under " + key);
    }
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace meridale
