#pragma once

#include <functional>
#include <string>

#include <records/json.h>
#include <tazel_logger/type_name.h>

#include "tazel_storage/json_codec.h"
#include "tazel_storage/serializable_storage_container.h"

namespace meridale {

// A container whose records are stored as the compact JSON text of their JSON form.
template <typename E>
class JsonStorageContainer final : public SerializableStorageContainer<E> {
 public:
  // Takes the decoded JSON by value: a reader that keeps parts of it can move them.
  using FromJson = std::function<E(Json)>;
  using ToJson = std::function<Json(const E&)>;

  JsonStorageContainer(std::shared_ptr<StorageBackend> backend, std::string name,
                       typename SerializableStorageContainer<E>::IdFunction getId, ToJson toJson,
                       FromJson fromJson)
      : SerializableStorageContainer<E>(std::move(backend), std::move(name), std::move(getId)),
        toJson_(std::move(toJson)),
        fromJson_(std::move(fromJson)) {}

  std::string serialize(const E& record) const override { return jsonEncode(toJson_(record)); }
  // Strict: malformed text throws FormatError, JSON other than an object TypeError, and the
  // record's own reader its DecodingError.
  E deserialize(const std::string& text) const override {
    return fromJson_(jsonDecodeObject(text));
  }

  std::string runtimeTypeName() const override {
    return "JsonStorageContainer<" + std::string(typeName<E>()) + ">";
  }

 private:
  ToJson toJson_;
  FromJson fromJson_;
};

}  // namespace meridale
