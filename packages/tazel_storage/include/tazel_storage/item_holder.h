#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <tazel_logger/type_name.h>

#include "tazel_storage/base_storage.h"
#include "tazel_storage/json_codec.h"
#include "tazel_storage/managed_stream.h"

namespace meridale {

// What the store's registry of holders keeps, whatever the record type.
class ItemHolderBase {
 public:
  virtual ~ItemHolderBase() = default;
  virtual std::string runtimeTypeName() const = 0;
};

// One plain key of the store holding one record, and the stream of that key's value. While
// the stream has listeners the holder listens to the store's key and reads the key again on
// every change made through the store or the holder.
template <typename E>
class ItemHolder : public ManagedStream<E>, public ItemHolderBase {
 public:
  using Getter = std::function<std::optional<E>(StorageBackend&, const std::string&)>;
  using Setter = std::function<void(StorageBackend&, const std::string&, const E&)>;

  ItemHolder(std::weak_ptr<BaseStorage> storage, std::shared_ptr<StorageBackend> backend,
             std::string key, Getter getter, Setter setter)
      : storage_(std::move(storage)),
        backend_(std::move(backend)),
        key_(std::move(key)),
        getter_(std::move(getter)),
        setter_(std::move(setter)),
        parentListener_(makeStorageListener([this] { fetchAndEmit(); })) {}

  ~ItemHolder() override { onNoListeners(); }

  const std::string& key() const { return key_; }

  std::optional<E> get() { return getter_(*backend_, key_); }
  void set(const E& record) {
    setter_(*backend_, key_, record);
    notify();
  }
  void remove() {
    backend_->remove(key_);
    notify();
  }
  bool exists() { return backend_->containsKey(key_); }

 protected:
  void onFirstListener() override {
    if (auto storage = storage_.lock()) storage->addKeyListener(key_, parentListener_);
  }
  void onNoListeners() override {
    if (auto storage = storage_.lock()) storage->removeKeyListener(key_, parentListener_);
  }
  void onListen() override { fetchAndEmit(); }

 private:
  void notify() {
    if (auto storage = storage_.lock()) storage->notifyListeners(key_);
  }

  // At most one read runs at a time; a change that arrives meanwhile (a listener that writes
  // the key while hearing the last value) makes it read once more, so the stream always ends
  // on what is stored. A failed read keeps the last value, or gives "no value" when there is
  // none yet; the stream never carries errors.
  void fetchAndEmit() {
    if (fetching_) {
      changedWhileFetching_ = true;
      return;
    }
    fetching_ = true;
    do {
      changedWhileFetching_ = false;
      try {
        this->emitValue(get());
      } catch (...) {
        if (!this->hasValue()) this->emitValue(std::nullopt);
      }
    } while (changedWhileFetching_);
    fetching_ = false;
  }

  std::weak_ptr<BaseStorage> storage_;
  std::shared_ptr<StorageBackend> backend_;
  std::string key_;
  Getter getter_;
  Setter setter_;
  StorageListener parentListener_;
  bool fetching_ = false;
  bool changedWhileFetching_ = false;
};

// A holder that stores its record as text through a pair of conversions.
template <typename E>
class SerializableItemHolder : public ItemHolder<E> {
 public:
  using Serialize = std::function<std::string(const E&)>;
  using Deserialize = std::function<E(const std::string&)>;

  SerializableItemHolder(std::weak_ptr<BaseStorage> storage,
                         std::shared_ptr<StorageBackend> backend, std::string key,
                         Serialize serialize, Deserialize deserialize)
      : ItemHolder<E>(
            std::move(storage), std::move(backend), std::move(key),
            [deserialize](StorageBackend& backend, const std::string& key) -> std::optional<E> {
              auto text = backend.getString(key);
              if (!text) return std::nullopt;
              return deserialize(*text);
            },
            [serialize](StorageBackend& backend, const std::string& key, const E& record) {
              backend.setString(key, serialize(record));
            }) {}
};

// A holder whose record is stored as the compact JSON text of its JSON form, exactly what the
// store's setJson writes for the same map.
template <typename E>
class JsonItemHolder final : public SerializableItemHolder<E> {
 public:
  // Takes the decoded JSON by value: a reader that keeps parts of it can move them.
  using FromJson = std::function<E(Json)>;
  using ToJson = std::function<Json(const E&)>;

  JsonItemHolder(std::weak_ptr<BaseStorage> storage, std::shared_ptr<StorageBackend> backend,
                 std::string key, FromJson fromJson, ToJson toJson)
      : SerializableItemHolder<E>(
            std::move(storage), std::move(backend), std::move(key),
            [toJson](const E& record) { return jsonEncode(toJson(record)); },
            [fromJson](const std::string& text) { return fromJson(jsonDecodeObject(text)); }) {}

  std::string runtimeTypeName() const override {
    return "JsonItemHolder<" + std::string(typeName<E>()) + ">";
  }
};

}  // namespace meridale
