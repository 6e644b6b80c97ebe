#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include <records/json.h>
#include <tazel_logger/type_name.h>

#include "tazel_storage/json_codec.h"
#include "tazel_storage/serializable_storage_container.h"

namespace meridale {

// A container whose records are stored as the compact JSON text of their JSON form.
template <typename E>
class JsonStorageContainer final : public SerializableStorageContainer<E> {
 public:
  // Reads a record from the parsed stored text, without a Json tree in between.
  using FromJson = std::function<E(JsonView)>;
  using ToJson = std::function<Json(const E&)>;

  // `fromJson` takes a JsonView (the fast way) or a Json (given a tree built from the text).
  template <typename Read>
  JsonStorageContainer(std::shared_ptr<StorageBackend> backend, std::string name,
                       typename SerializableStorageContainer<E>::IdFunction getId, ToJson toJson,
                       Read fromJson)
      : SerializableStorageContainer<E>(std::move(backend), std::move(name), std::move(getId)),
        toJson_(std::move(toJson)),
        fromJson_(viewReader(std::move(fromJson))) {}

  template <typename Read>
  static FromJson viewReader(Read read) {
    if constexpr (std::is_invocable_r_v<E, Read&, JsonView>) {
      return FromJson(std::move(read));
    } else {
      return [read = std::move(read)](JsonView json) { return read(json.toJson()); };
    }
  }

  std::string serialize(const E& record) const override { return jsonEncode(toJson_(record)); }
  // Strict: malformed text throws FormatError, JSON other than an object TypeError, and the
  // record's own reader its DecodingError.
  E deserialize(std::string_view text) const override { return jsonReadObject(text, fromJson_); }

  std::string runtimeTypeName() const override {
    return "JsonStorageContainer<" + std::string(typeName<E>()) + ">";
  }

 private:
  ToJson toJson_;
  FromJson fromJson_;
};

}  // namespace meridale
