#include "records/json.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace meridale {

namespace {
std::string describe(const Json& value) {
  if (value.is_null()) return "null";
  if (value.is_number()) return "a number";
  return std::string("a ") + value.type_name();
}
}  // namespace

DecodingError::DecodingError(std::string className, std::string key, std::string cause)
    : std::runtime_error("Failed to decode " + className +
                         (key.empty() ? std::string() : " at key \"" + key + "\"") + ": " + cause),
      className_(std::move(className)),
      key_(std::move(key)),
      cause_(std::move(cause)) {}

JsonReader::JsonReader(const Json& json, std::string className)
    : json_(json), className_(std::move(className)) {
  if (!json_.is_object()) fail("", kindCause("an object", json_));
}

const Json* JsonReader::raw(std::string_view key) const {
  auto found = json_.find(key);
  return found == json_.end() ? nullptr : &*found;
}

bool JsonReader::isAbsent(std::string_view key) const {
  const Json* v = raw(key);
  return v == nullptr || v->is_null();
}

void JsonReader::fail(std::string_view key, std::string cause) const {
  throw DecodingError(className_, std::string(key), std::move(cause));
}

std::string JsonReader::kindCause(std::string_view expected, const Json& got) {
  return "expected " + std::string(expected) + ", got " + describe(got);
}

const Json& JsonReader::require(std::string_view key) const {
  const Json* v = raw(key);
  if (v == nullptr) fail(key, "missing required value");
  if (v->is_null()) fail(key, "required value is null");
  return *v;
}

std::string JsonReader::string(std::string_view key) const {
  const Json& v = require(key);
  if (!v.is_string()) fail(key, kindCause("a string", v));
  return v.get<std::string>();
}

std::optional<std::string> JsonReader::optString(std::string_view key) const {
  if (isAbsent(key)) return std::nullopt;
  return string(key);
}

double JsonReader::number(std::string_view key) const {
  const Json& v = require(key);
  if (!v.is_number()) fail(key, kindCause("a number", v));
  return v.get<double>();
}

std::optional<double> JsonReader::optNumber(std::string_view key) const {
  if (isAbsent(key)) return std::nullopt;
  return number(key);
}

std::int64_t JsonReader::integer(std::string_view key) const {
  const Json& v = require(key);
  if (v.is_number_unsigned()) {
    const std::uint64_t u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) {
      fail(key, "integer " + std::to_string(u) + " is beyond the signed 64-bit range");
    }
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (!v.is_number()) fail(key, kindCause("a number", v));
  const double d = v.get<double>();
  // Anything outside this range cannot be an integer of ours (and the cast would be undefined).
  if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) fail(key, "number cannot be made an integer");
  return static_cast<std::int64_t>(std::trunc(d));
}

std::optional<std::int64_t> JsonReader::optInteger(std::string_view key) const {
  if (isAbsent(key)) return std::nullopt;
  return integer(key);
}

bool JsonReader::boolean(std::string_view key) const {
  const Json& v = require(key);
  if (!v.is_boolean()) fail(key, kindCause("a boolean", v));
  return v.get<bool>();
}

bool JsonReader::boolean(std::string_view key, bool fallback) const {
  return optBoolean(key).value_or(fallback);
}

std::optional<bool> JsonReader::optBoolean(std::string_view key) const {
  if (isAbsent(key)) return std::nullopt;
  return boolean(key);
}

std::vector<std::string> JsonReader::stringList(std::string_view key) const {
  return list<std::string>(key, [&](const Json& item) {
    if (!item.is_string()) fail(key, "list element: " + kindCause("a string", item));
    return item.get<std::string>();
  });
}

OrderedSet<std::string> JsonReader::stringSet(std::string_view key) const {
  auto items = stringList(key);
  return OrderedSet<std::string>(items.begin(), items.end());
}

OrderedMap<std::string, std::vector<std::string>> JsonReader::stringListMap(
    std::string_view key) const {
  OrderedMap<std::string, std::vector<std::string>> out;
  if (isAbsent(key)) return out;
  const Json& value = *raw(key);
  if (!value.is_object()) fail(key, kindCause("an object", value));
  for (const auto& [k, v] : value.items()) {
    if (!v.is_array()) fail(key, "value of \"" + k + "\": " + kindCause("an array", v));
    std::vector<std::string> items;
    items.reserve(v.size());
    for (const auto& item : v) {
      if (!item.is_string()) fail(key, "element of \"" + k + "\": " + kindCause("a string", item));
      items.push_back(item.get<std::string>());
    }
    out.set(k, std::move(items));
  }
  return out;
}

bool jsonNestsDeeperThan(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

Json toJson(const OrderedSet<std::string>& set) {
  Json out = Json::array();
  for (const auto& item : set) out.push_back(item);
  return out;
}

Json toJson(const OrderedMap<std::string, std::vector<std::string>>& map) {
  Json out = Json::object();
  for (const auto& [k, v] : map) out[k] = v;
  return out;
}

}  // namespace meridale
