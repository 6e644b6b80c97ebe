#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/json_view.h"
#include "records/ordered_map.h"
#include "records/ordered_set.h"

namespace meridale {

// Every stored JSON form keeps its key order, so stored JSON is always ordered_json (Json, in
// json_view.h).

// JSON nested deeper than this is refused when read: copying, writing or logging such a value
// would recurse past the stack.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Whether arrays and objects in JSON `text` nest deeper than `limit` (strings are skipped).
bool jsonNestsDeeperThan(std::string_view text, std::size_t limit = kMaxJsonDepth);

// The error of a strict record reader: names the record's class, the key and the cause.
class DecodingError : public std::runtime_error {
 public:
  DecodingError(std::string className, std::string key, std::string cause);
  const std::string& className() const { return className_; }
  const std::string& key() const { return key_; }
  const std::string& cause() const { return cause_; }

 private:
  std::string className_;
  std::string key_;
  std::string cause_;
};

// The stored codes of an enumeration, in declaration order.
template <typename E>
class EnumCodes {
 public:
  EnumCodes(std::initializer_list<std::pair<E, std::string_view>> entries) : entries_(entries) {}

  std::string_view name(E value) const {
    for (const auto& [v, n] : entries_)
      if (v == value) return n;
    throw std::invalid_argument("EnumCodes: value has no code");
  }
  std::optional<E> parse(std::string_view code) const {
    for (const auto& [v, n] : entries_)
      if (n == code) return v;
    return std::nullopt;
  }
  // "a, b, c": for error messages that list the supported codes.
  std::string supported() const {
    std::string out;
    for (const auto& [v, n] : entries_) {
      if (!out.empty()) out += ", ";
      out += n;
    }
    return out;
  }
  const std::vector<std::pair<E, std::string_view>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<E, std::string_view>> entries_;
};

// Strict reader over one JSON object for one record class. Each accessor reads one key and
// throws DecodingError(class, key, cause) on a missing required value, a value of the wrong
// kind or an unknown enumeration code. Errors of nested readers pass through unchanged. Reads a
// Json tree or a parsed document alike (see JsonView).
class JsonReader {
 public:
  // Fails with key "" when `json` is not an object. `className` is kept, not copied: a literal.
  JsonReader(JsonView json, const char* className);
  ~JsonReader();
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  std::string_view className() const { return className_; }
  JsonView json() const { return json_; }

  // The value under `key`, or nothing when the key is missing. A JSON null is returned as is.
  std::optional<JsonView> raw(std::string_view key) const;
  // Missing or null.
  bool isAbsent(std::string_view key) const;

  std::string string(std::string_view key) const;
  std::optional<std::string> optString(std::string_view key) const;

  // Numbers: integers truncate toward zero; a non-finite number fails.
  std::int64_t integer(std::string_view key) const;
  std::optional<std::int64_t> optInteger(std::string_view key) const;
  double number(std::string_view key) const;
  std::optional<double> optNumber(std::string_view key) const;

  bool boolean(std::string_view key) const;
  bool boolean(std::string_view key, bool fallback) const;  // missing or null → fallback
  std::optional<bool> optBoolean(std::string_view key) const;

  // Lists and maps: missing or null → empty.
  std::vector<std::string> stringList(std::string_view key) const;
  OrderedSet<std::string> stringSet(std::string_view key) const;
  OrderedMap<std::string, std::vector<std::string>> stringListMap(std::string_view key) const;

  template <typename E>
  E enumeration(std::string_view key, const EnumCodes<E>& codes) const {
    return parseEnum(key, codeOf(key, require(key)), codes);
  }
  template <typename E>
  std::optional<E> optEnumeration(std::string_view key, const EnumCodes<E>& codes) const {
    const auto value = present(key);
    if (!value) return std::nullopt;
    return parseEnum(key, codeOf(key, *value), codes);
  }

  // A nested record under `key`; `read` gets the nested object. A value that is not an object
  // fails under `key` for this class.
  template <typename T, typename Read>
  T object(std::string_view key, Read&& read) const {
    const JsonView value = require(key);
    if (!value.is_object()) fail(key, kindCause("an object", value));
    return read(value);
  }
  template <typename T, typename Read>
  std::optional<T> optObject(std::string_view key, Read&& read) const {
    const auto value = present(key);
    if (!value) return std::nullopt;
    if (!value->is_object()) fail(key, kindCause("an object", *value));
    return read(*value);
  }
  // A list of records or values; missing or null → empty.
  template <typename T, typename Read>
  std::vector<T> list(std::string_view key, Read&& read) const {
    std::vector<T> out;
    const auto present = this->present(key);
    if (!present) return out;
    const JsonView value = *present;
    if (!value.is_array()) fail(key, kindCause("an array", value));
    out.reserve(value.size());
    value.forEachItem([&](JsonView item) { out.push_back(read(item)); });
    return out;
  }

  [[noreturn]] void fail(std::string_view key, std::string cause) const;
  static std::string kindCause(std::string_view expected, JsonView got);

  // How the names of objects of one layout are found (kept per thread; see the private part).
  struct Shape;

 private:
  // The value under `key`; a view of nothing (see found()) when the key is missing, or for
  // lookUpPresent() also when it is null. Defined where they are used.
  inline JsonView lookUp(std::string_view key) const;
  inline JsonView lookUpPresent(std::string_view key) const;
  JsonView search(std::string_view key, std::size_t asked) const;
  static bool found(const JsonView& value) { return value.ref_ != nullptr; }
  JsonView require(std::string_view key) const;                 // missing or null fails
  std::optional<JsonView> present(std::string_view key) const;  // neither missing nor null
  std::string stringOf(std::string_view key, JsonView value) const;
  std::string_view codeOf(std::string_view key, JsonView value) const;  // a string, not copied
  double numberOf(std::string_view key, JsonView value) const;
  std::int64_t integerOf(std::string_view key, JsonView value) const;
  bool booleanOf(std::string_view key, JsonView value) const;
  template <typename E>
  E parseEnum(std::string_view key, std::string_view code, const EnumCodes<E>& codes) const {
    if (auto v = codes.parse(code)) return *v;
    fail(key, "unknown code \"" + std::string(code) + "\"; supported codes: " + codes.supported());
  }

  // The object's fields, read once when it has few: readers look up most of them, and each
  // look-up would otherwise walk the object; larger objects are looked up in place. Objects of
  // one record class mostly have the same names in the same order: such objects share a shape
  // (made once per thread), which remembers where the last reader's look-ups found their
  // names, so a look-up first tries that place. The reader keeps only the names and values.
  static constexpr std::size_t kTabledFields = 24;
  // Left uninitialised until read into: a reader is made for every record read.
  template <typename T>
  union Uninitialised {
    Uninitialised() {}  // NOLINT: deliberately leaves `items` uninitialised
    T items[kTabledFields];
  };

  static constexpr std::size_t kGuesses = 32;  // look-ups of a reader whose places are remembered

  JsonView json_;
  const char* className_;
  std::size_t count_ = 0;                  // fields as written; more: looked up in place
  std::uint8_t* guesses_ = nullptr;        // the shape's; none: every look-up searches
  mutable std::size_t asked_ = 0;          // look-ups so far
  Uninitialised<std::string_view> names_;  // as written, a repeated name each time
  Uninitialised<JsonView::Slot> values_;
};

// Writers: small helpers for the fixed-order writers of records; absent values are written
// as null so every key is always present.
template <typename T>
Json jsonOrNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}
Json toJson(const OrderedSet<std::string>& set);
Json toJson(const OrderedMap<std::string, std::vector<std::string>>& map);

}  // namespace meridale
