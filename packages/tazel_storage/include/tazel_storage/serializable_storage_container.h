#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <records/ordered_map.h>
#include <records/shared_reads.h>
#include <tazel_logger/tazel_logger.h>

#include "tazel_storage/storage_container.h"

namespace meridale {

// A container of records of one type, each stored as the text `serialize` makes of it.
template <typename E>
class SerializableStorageContainer : public StorageContainer {
 public:
  using IdFunction = std::function<std::string(const E&)>;

  SerializableStorageContainer(std::shared_ptr<StorageBackend> backend, std::string name,
                               IdFunction getId)
      : StorageContainer(std::move(backend), std::move(name)), idFunction_(std::move(getId)) {}

  virtual std::string serialize(const E& record) const = 0;
  virtual E deserialize(std::string_view text) const = 0;

  std::string getId(const E& record) const {
    std::string id = idFunction_(record);
    validateKey(id);
    return id;
  }

  void set(const std::string& key, const E& record) {
    const std::string stored = encodeKey(key);
    backend().setString(stored, serialize(record));
    notifyListeners(key);
  }

  void add(const E& record) { set(getId(record), record); }

  // A later record with the same id replaces the earlier one in the earlier one's place.
  void addAll(const std::vector<E>& records) {
    OrderedMap<std::string, E> byKey;
    for (const auto& record : records) byKey.set(getId(record), record);
    setAll(byKey);
  }

  // Every key is checked before anything is written; the entries are written together.
  void setAll(const OrderedMap<std::string, E>& records) {
    for (const auto& [key, record] : records) validateKey(key);
    OrderedMap<std::string, StoredValue> stored;
    for (const auto& [key, record] : records) stored.set(encodeKey(key), serialize(record));
    if (!stored.empty()) backend().writeAll(stored);
    for (const auto& [key, record] : records) notifyKeyListeners(key);
    notifyListeners();
  }

  // Throws the decoder's error when the stored entry is malformed.
  std::optional<E> get(const std::string& key) {
    const std::string stored = encodeKey(key);
    if (!backend().containsKey(stored)) return std::nullopt;
    auto text = backend().getString(stored);
    if (!text) return std::nullopt;
    return deserialize(*text);
  }

  // Every readable entry, in key order. A malformed entry is skipped and logged; it stays
  // stored, so nothing is lost and the rest of the container stays readable.
  OrderedMap<std::string, E> getAll() {
    OrderedMap<std::string, E> out;
    out.reserve(lastReadCount_);
    readAll([&](std::string_view key, auto&& read) { out.setMade(std::string(key), read); });
    lastReadCount_ = out.size();
    return out;
  }

  std::vector<E> getValues() {
    std::vector<E> out;
    out.reserve(lastReadCount_);
    readAll([&](std::string_view, auto&& read) { out.push_back(read()); });
    lastReadCount_ = out.size();
    return out;
  }

 private:
  // Hands each entry to add(key, read), read() decoding it straight from the stored text.
  // Skipped entries are logged once the read is over: nothing may use the store during it.
  template <typename Add>
  void readAll(Add&& add) {
    std::vector<std::pair<std::string, std::exception_ptr>> skipped;
    {
      // Records read here may share the immutable values they have in common.
      const SharedReads shared;
      forEachEntry([&](std::string_view key, const StoredValueView& value) {
        try {
          add(key, [&] {
            const auto* text = std::get_if<std::string_view>(&value);
            return text ? deserialize(*text) : deserialize(storedValueText(value));
          });
        } catch (const std::exception&) {
          skipped.emplace_back(std::string(key), std::current_exception());
        }
      });
    }
    for (const auto& [key, error] : skipped) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        logSkippedEntry(key, e);
      }
    }
  }

  IdFunction idFunction_;
  // Room a full read reserves: as many records as the last one found, which spares growing the
  // result (moving every record read so far) when a container is read again.
  std::size_t lastReadCount_ = 0;
};

}  // namespace meridale
