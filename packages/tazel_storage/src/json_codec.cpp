#include "tazel_storage/json_codec.h"

#include "tazel_storage/storage_errors.h"

namespace meridale {

std::string jsonEncode(const Json& value) {
  return value.dump();
}

Json jsonDecode(std::string_view text) {
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    throw FormatError(e.what());
  }
}

Json jsonDecodeObject(std::string_view text) {
  Json value = jsonDecode(text);
  if (!value.is_object()) {
    throw TypeError(std::string("Expected a JSON object, got ") + value.type_name());
  }
  return value;
}

std::optional<Json> tryJsonDecode(std::string_view text) {
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace meridale
