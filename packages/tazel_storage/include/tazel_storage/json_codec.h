#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <records/json.h>

namespace meridale {

// Compact JSON text, the stored form of every JSON value.
std::string jsonEncode(const Json& value);

// Whether `text` is valid UTF-8, as JSON texts and keys must be.
bool isValidUtf8(std::string_view text);

// Strict decoding: malformed or too deeply nested text throws FormatError.
Json jsonDecode(std::string_view text);

// Strict decoding of an object: malformed text throws FormatError, another kind TypeError.
Json jsonDecodeObject(std::string_view text);

// Lenient decoding: any failure yields nothing.
std::optional<Json> tryJsonDecode(std::string_view text);

}  // namespace meridale
