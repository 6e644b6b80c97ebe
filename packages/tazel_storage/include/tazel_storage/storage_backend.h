#pragma once

#include <QByteArray>
#include <QDateTime>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <records/json.h>
#include <records/ordered_map.h>
#include <records/ordered_set.h>

#include "tazel_storage/generic_storage_operations.h"
#include "tazel_storage/stored_value.h"

namespace meridale {

// Where the store's values live. Subclasses give the primitive operations; the conversions,
// the bulk write and the lenient JSON reads are built here on top of them. Backends neither
// validate keys nor notify anyone.
class StorageBackend {
 public:
  virtual ~StorageBackend() = default;

  // The class name, for messages ("SharedPreferencesBackend").
  std::string runtimeTypeName() const;

  // Primitive operations.
  virtual void init() {}
  virtual OrderedSet<std::string> getKeys() = 0;
  virtual std::optional<std::string> getString(const std::string& key) = 0;
  virtual std::optional<std::int64_t> getInt(const std::string& key) = 0;
  virtual std::optional<double> getDouble(const std::string& key) = 0;
  virtual std::optional<bool> getBool(const std::string& key) = 0;
  // The stored values of those `keys` that exist, in one read; an empty set reads nothing.
  virtual OrderedMap<std::string, StoredValue> getAll(const OrderedSet<std::string>& keys) = 0;
  // The stored entries whose keys begin with `prefix`, in key order. This default lists the
  // keys first and reads nothing when none matches; backends may do it in one read.
  virtual std::vector<std::pair<std::string, StoredValue>> getAllWithPrefix(
      const std::string& prefix);
  // The same entries handed to `visit` one by one, without copying them where the backend can:
  // the views are valid during the call only, and `visit` must not use the backend. This default
  // reads them with getAllWithPrefix.
  using EntryVisitor = std::function<void(std::string_view key, const StoredValueView& value)>;
  virtual void forEachWithPrefix(const std::string& prefix, const EntryVisitor& visit);
  virtual bool containsKey(const std::string& key) = 0;
  virtual void setString(const std::string& key, const std::string& value) = 0;
  virtual void setInt(const std::string& key, std::int64_t value) = 0;
  virtual void setDouble(const std::string& key, double value) = 0;
  virtual void setBool(const std::string& key, bool value) = 0;
  virtual void remove(const std::string& key) = 0;
  virtual void removeAll(const OrderedSet<std::string>& keys) = 0;
  virtual void clear() = 0;
  // Writes already-converted values; all of them or, on failure, none.
  virtual void writeAll(const OrderedMap<std::string, StoredValue>& values) = 0;

  // Derived operations.
  template <typename D>
  void setDateTime(const std::string& key,
                   std::chrono::time_point<std::chrono::system_clock, D> t) {
    setInt(key, storedMillis(t));
  }
  void setDateTime(const std::string& key, const QDateTime& instant) {
    setInt(key, storedMillis(instant));
  }
  template <typename R, typename P>
  void setDuration(const std::string& key, std::chrono::duration<R, P> duration) {
    setInt(key, storedDurationMillis(duration));
  }
  void setBytes(const std::string& key, const QByteArray& bytes);
  // Any JSON value as its compact text: lists of text, maps and lists of maps.
  void setStringList(const std::string& key, const Json& value);

  // The generic write: stores the value by its kind (see toStoredValue).
  template <typename T>
  void set(const std::string& key, const T& value) {
    writeStored(key, toStoredValue(value));
  }
  void writeStored(const std::string& key, const StoredValue& value);
  // Generic writes of every entry; conversions are checked before anything is written.
  template <typename T>
  void setAll(const OrderedMap<std::string, T>& values) {
    if (values.empty()) return;
    OrderedMap<std::string, StoredValue> stored;
    for (const auto& [key, value] : values) stored.set(key, toStoredValue(value));
    writeAll(stored);
  }

  // Lenient JSON reads: absent or malformed text yields nothing.
  std::optional<Json> getJson(const std::string& key);
  // Fails with TypeError when the array holds something other than objects.
  std::optional<std::vector<Json>> getJsonList(const std::string& key);

  bool isNotEmpty() { return !getKeys().empty(); }
};

}  // namespace meridale
