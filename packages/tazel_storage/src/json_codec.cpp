#include "tazel_storage/json_codec.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tazel_storage/storage_errors.h"

namespace meridale {

namespace {

// The fast reader's results above this size are not kept between calls.
constexpr std::size_t kKeptParserCapacity = std::size_t{1} << 20;

// Whether the text may hold the number token -0: the fast reader gives it as the integer 0,
// which cannot be told from the unsigned 0 of the token 0.
bool mayHoldNegativeZero(std::string_view text) {
  for (auto at = text.find("-0"); at != std::string_view::npos; at = text.find("-0", at + 1)) {
    const char before = at == 0 ? ' ' : text[at - 1];
    const bool startsToken = before == '[' || before == ',' || before == ':' || before == ' ' ||
                             before == '\t' || before == '\n' || before == '\r';
    if (!startsToken) continue;
    const char after = at + 2 < text.size() ? text[at + 2] : ' ';
    if (after != '.' && after != 'e' && after != 'E') return true;
  }
  return false;
}

Json toJson(simdjson::dom::element element) {
  using Type = simdjson::dom::element_type;
  switch (element.type()) {
    case Type::ARRAY: {
      const simdjson::dom::array array = element.get_array().value_unsafe();
      Json out(Json::value_t::array);
      auto& items = out.get_ref<Json::array_t&>();
      items.reserve(array.size());
      for (simdjson::dom::element item : array) items.push_back(toJson(item));
      return out;
    }
    case Type::OBJECT: {
      const simdjson::dom::object object = element.get_object().value_unsafe();
      Json out(Json::value_t::object);
      auto& fields = out.get_ref<Json::object_t&>();
      fields.reserve(object.size());
      // As the standard reader does: a repeated name keeps its first place and its last value.
      for (simdjson::dom::key_value_pair field : object) {
        fields[std::string(field.key)] = toJson(field.value);
      }
      return out;
    }
    case Type::INT64: {
      // The standard reader keeps integers written without a sign unsigned.
      const std::int64_t value = element.get_int64().value_unsafe();
      if (value < 0) return Json(value);
      return Json(static_cast<std::uint64_t>(value));
    }
    case Type::UINT64:
      return Json(element.get_uint64().value_unsafe());
    case Type::DOUBLE:
      return Json(element.get_double().value_unsafe());
    case Type::STRING:
      return Json(element.get_string().value_unsafe());
    case Type::BOOL:
      return Json(element.get_bool().value_unsafe());
    case Type::NULL_VALUE:
      break;
  }
  return Json(nullptr);
}

// The same value the standard reader gives, read several times faster; nothing when the fast
// reader refuses the text, so the standard reader can decide and word the error.
std::optional<Json> fastDecode(std::string_view text) {
  if (mayHoldNegativeZero(text)) return std::nullopt;
  // Kept between calls: a parser and a padded copy of the text (the reader looks a little past
  // the end) cost an allocation each otherwise.
  thread_local std::unique_ptr<simdjson::dom::parser> parser;
  thread_local std::vector<char> padded;
  if (!parser || parser->capacity() > kKeptParserCapacity) {
    parser = std::make_unique<simdjson::dom::parser>();
    // The reader counts the document itself as one level.
    if (parser->allocate(simdjson::SIMDJSON_PADDING, kMaxJsonDepth + 1) != simdjson::SUCCESS) {
      parser.reset();
      return std::nullopt;
    }
    padded = {};
  }
  padded.resize(text.size() + simdjson::SIMDJSON_PADDING);
  std::copy(text.begin(), text.end(), padded.begin());
  simdjson::dom::element root;
  if (parser->parse(padded.data(), text.size(), false).get(root) != simdjson::SUCCESS) {
    return std::nullopt;
  }
  return toJson(root);
}

FormatError tooDeep() {
  return FormatError("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
}

}  // namespace

bool isValidUtf8(std::string_view text) {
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
