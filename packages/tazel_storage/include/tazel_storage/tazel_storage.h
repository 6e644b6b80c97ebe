#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <records/json.h>

#include "tazel_storage/base_storage.h"
#include "tazel_storage/item_holder.h"
#include "tazel_storage/json_storage_container.h"
#include "tazel_storage/storage_errors.h"

namespace meridale {

// The application's key-value store: validated, typed reads and writes under text keys, lenient
// JSON reads and change listeners. Calls are synchronous: a write has reached the backend and
// told its listeners when it returns. One store lives in the global slot (`init`, `instance`);
// code that runs apart from the application (background tasks) makes its own with `open` over
// the same preferences file, and every read goes to the backend, so each sees the others'
// writes.
class TazelStorage : public BaseStorage, public std::enable_shared_from_this<TazelStorage> {
 public:
  // Fills the global slot at the first call; later calls with a backend of the same type give
  // the same store and leave the new backend unused.
  static TazelStorage& init(std::shared_ptr<StorageBackend> backend);
  static TazelStorage& instance();
  static bool isInitialized();
  // Empties the global slot; the next `init` makes a new store.
  static void close();
  // A store of its own over the backend, outside the global slot.
  static std::shared_ptr<TazelStorage> open(std::shared_ptr<StorageBackend> backend);

  // Keys may not be empty, only white space or contain the container delimiter "___" (a plain
  // key must never land inside a container's key space).
  void validateKey(const std::string& key) const;

  void setString(const std::string& key, const std::string& value);
  void setInt(const std::string& key, std::int64_t value);
  void setBool(const std::string& key, bool value);
  // A JSON map, stored as its compact JSON text.
  void setJson(const std::string& key, const Json& value);
  // The generic write: the value's stored form by its kind; UnsupportedError before anything
  // is written for a kind without one.
  template <typename T>
  void set(const std::string& key, const T& value) {
    validateKey(key);
    const StoredValue stored = toStoredValue(value);
    backend().writeStored(key, stored);
    notifyListeners(key);
  }
  void remove(const std::string& key);

  std::optional<std::string> getString(const std::string& key);
  std::optional<std::int64_t> getInt(const std::string& key);
  std::optional<Json> getJson(const std::string& key);
  std::optional<std::vector<Json>> getJsonList(const std::string& key);
  // Whether the backend holds any key at all, the store's own or not.
  bool isNotEmpty();

  // Removes every key of the preferences store at once (a failure removes nothing and throws),
  // then tells each container's listeners as the container's own clear does, then the
  // listeners of each key that was stored and every global listener once.
  void clear();

  // The container of that name, made at the first call; later calls give the same one and
  // ignore the functions given. StateError when the name is taken by another element type.
  // `fromJson` takes a JsonView (read straight from the stored text) or a Json.
  template <typename E, typename Read>
  std::shared_ptr<JsonStorageContainer<E>> jsonContainer(
      const std::string& name, Read fromJson, typename JsonStorageContainer<E>::IdFunction getId,
      typename JsonStorageContainer<E>::ToJson toJson) {
    if (auto found = jsonContainers_.find(name); found != jsonContainers_.end()) {
      if (auto same = std::dynamic_pointer_cast<JsonStorageContainer<E>>(found->second)) {
        return same;
      }
      throw StateError("Container with name " + name + " already exists with different type: " +
                       found->second->runtimeTypeName() + ".");
    }
    auto container = std::make_shared<JsonStorageContainer<E>>(
        sharedBackend(), name, std::move(getId), std::move(toJson), std::move(fromJson));
    jsonContainers_.emplace(name, container);
    return container;
  }

  // The holder of that plain key, made at the first call; later calls give the same one and
  // ignore the functions given. ArgumentError for a bad key or a key held for another type.
  template <typename E>
  std::shared_ptr<JsonItemHolder<E>> jsonItemHolder(const std::string& key,
                                                    typename JsonItemHolder<E>::FromJson fromJson,
                                                    typename JsonItemHolder<E>::ToJson toJson) {
    validateKey(key);
    if (auto found = itemHolders_.find(key); found != itemHolders_.end()) {
      if (auto same = std::dynamic_pointer_cast<JsonItemHolder<E>>(found->second)) return same;
      throw ArgumentError(
          "An ItemHolder with key \"" + key +
          "\" already exists with a different type: " + found->second->runtimeTypeName() + ".");
    }
    auto holder = std::make_shared<JsonItemHolder<E>>(weak_from_this(), sharedBackend(), key,
                                                      std::move(fromJson), std::move(toJson));
    itemHolders_.emplace(key, holder);
    return holder;
  }

  // Stores are made by `init` and `open` only, so holders can follow them safely.
  struct Passkey {
    explicit Passkey() = default;
  };
  TazelStorage(std::shared_ptr<StorageBackend> backend, Passkey);
  ~TazelStorage() override;

 private:
  std::map<std::string, std::shared_ptr<ItemHolderBase>> itemHolders_;
  std::map<std::string, std::shared_ptr<StorageContainer>> jsonContainers_;
};

}  // namespace meridale
