#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <records/json.h>
#include <records/json_view.h>

#include "tazel_storage/storage_errors.h"

namespace meridale {

// Compact JSON text, the stored form of every JSON value.
std::string jsonEncode(const Json& value);

// Whether `text` is valid UTF-8, as JSON texts and keys must be.
bool isValidUtf8(std::string_view text);

// Strict decoding: malformed or too deeply nested text throws FormatError.
Json jsonDecode(std::string_view text);

// Strict decoding of an object: malformed text throws FormatError, another kind TypeError.
Json jsonDecodeObject(std::string_view text);

// Strict reading of an object straight into a record: `read` gets the parsed document, with no
// Json tree built in between. Errors as jsonDecodeObject's, then the reader's own.
template <typename Read>
std::invoke_result_t<Read&, JsonView> jsonReadObject(std::string_view text, Read&& read) {
  ParsedJson parsed(text);
  if (const auto& root = parsed.root()) {
    if (!root->is_object()) {
      throw TypeError(std::string("Expected a JSON object, got ") + root->type_name());
    }
    return read(*root);
  }
  // Refused by the fast reader: Json's reader decides and words the error.
  const Json value = jsonDecodeObject(text);
  return read(JsonView(value));
}

// Lenient decoding: any failure yields nothing.
std::optional<Json> tryJsonDecode(std::string_view text);

}  // namespace meridale
