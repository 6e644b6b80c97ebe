#include "tazel_storage/json_codec.h"

#include <simdjson.h>

#include <string>

#include "tazel_storage/storage_errors.h"

namespace meridale {

namespace {

// The same value Json's reader gives, read several times faster; nothing when the fast reader
// refuses the text, so Json's reader can decide and word the error.
std::optional<Json> fastDecode(std::string_view text) {
  ParsedJson parsed(text);
  if (!parsed.root()) return std::nullopt;
  return parsed.root()->toJson();
}

FormatError tooDeep() {
  return FormatError("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  // A short ASCII text (a key, mostly) settles without the vector check's setup.
  if (text.size() <= 64) {
    unsigned char any = 0;
    for (const char c : text) any |= static_cast<unsigned char>(c);
    if (any < 0x80) return true;
  }
  return simdjson::validate_utf8(text.data(), text.size());
}

std::string jsonEncode(const Json& value) {
  return value.dump();
}

Json jsonDecode(std::string_view text) {
  if (auto fast = fastDecode(text)) return std::move(*fast);
  if (jsonNestsDeeperThan(text)) throw tooDeep();
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    // The reader's own message quotes the text around the fault; ours does not.
    throw FormatError("Malformed JSON at byte " + std::to_string(e.byte), e.byte);
  } catch (const Json::exception&) {
    // Numbers too large for a double.
    throw FormatError("Malformed JSON: a number out of range");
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
  if (auto fast = fastDecode(text)) return fast;
  if (jsonNestsDeeperThan(text)) return std::nullopt;
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace meridale
