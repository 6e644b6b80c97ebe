#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

namespace meridale {

using Json = nlohmann::ordered_json;

// A read-only look at one JSON value, either a node of a Json tree or a value of a document the
// fast reader parsed (see ParsedJson), so records can be read from stored text without building
// a Json tree first. Cheap to copy; valid while the tree or the document lives. Names follow
// Json's where they mean the same.
class JsonView {
 public:
  JsonView(const Json& json) noexcept;  // NOLINT: a Json is readable wherever a view is

  bool is_null() const;
  bool is_object() const;
  bool is_array() const;
  bool is_string() const;
  bool is_boolean() const;
  bool is_number() const;
  bool is_number_integer() const;  // signed or unsigned, as Json counts them
  bool is_number_unsigned() const;
  // Json's names: "null", "object", "array", "string", "boolean", "number".
  const char* type_name() const;

  // The value under `key` of an object (the last one when a name repeats, as Json keeps it);
  // nothing when missing or when this is no object.
  std::optional<JsonView> find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key).has_value(); }

  // The value as the kind it holds; calling one for another kind is a programming error.
  std::string_view stringView() const;
  std::string string() const { return std::string(stringView()); }
  bool boolean() const;
  std::int64_t int64() const;    // is_number_integer() and not is_number_unsigned()
  std::uint64_t uint64() const;  // is_number_unsigned()
  double number() const;         // any number

  // Items of an array or fields of an object; 0 for anything else.
  std::size_t size() const;
  // Fields of an object as written, a repeated name counted each time it appears (at least
  // size(), and found without a walk: for reserving room); 0 for anything else.
  std::size_t fieldsWithRepeats() const;

  // Each item of an array, in order; nothing for anything else.
  template <typename F>
  void forEachItem(F&& visit) const {
    forEachItemImpl(&visit, [](void* f, JsonView item) { (*static_cast<F*>(f))(item); });
  }
  // Each field of an object, in order; nothing for anything else.
  template <typename F>
  void forEachField(F&& visit) const {
    forEachFieldImpl(&visit, [](void* f, std::string_view name, JsonView value) {
      (*static_cast<F*>(f))(name, value);
    });
  }

  // The same value as a Json tree, as Json's own reader builds it from the text.
  Json toJson() const;
  std::string dump() const { return toJson().dump(); }

 private:
  friend class ParsedJson;
  friend class JsonReader;
  JsonView() = default;

  // The fields of an object as written, a repeated name each time: names and values go to the
  // first fieldsWithRepeats() places of `names` and `values` (constructed there).
  void readFieldsWithRepeats(std::string_view* names, JsonView* values) const;

  void forEachItemImpl(void* visit, void (*call)(void*, JsonView)) const;
  void forEachFieldImpl(void* visit, void (*call)(void*, std::string_view, JsonView)) const;

  const Json* json_ = nullptr;  // null for a document's value
  // A document's value: the fast reader's element, kept opaque to keep its header out.
  alignas(std::uint64_t) unsigned char element_[16] = {};
};

// Length and a few characters of a field name in one number: names that differ mostly differ
// there, so comparing these first spares most comparisons of the names themselves.
inline std::uint64_t nameSignature(std::string_view name) noexcept {
  if (name.empty()) return 0;
  const auto at = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(name[i])}; };
  return (name.size() & 0xffffffffU) | at(0) << 32 | at(name.size() / 2) << 40 |
         at(name.size() - 1) << 48;
}

// Stored JSON text parsed by the fast reader, whose values are read through JsonView without a
// Json tree. Refused text (malformed, nested deeper than kMaxJsonDepth, numbers it cannot hold,
// or a -0 it would report unlike Json's reader) gives no root: read it with Json's reader, which
// also words the error. Parses may nest (a reader that parses again while reading); each
// nesting level keeps one parser per thread.
class ParsedJson {
 public:
  explicit ParsedJson(std::string_view text);
  ~ParsedJson();
  ParsedJson(const ParsedJson&) = delete;
  ParsedJson& operator=(const ParsedJson&) = delete;

  const std::optional<JsonView>& root() const { return root_; }

 private:
  std::optional<JsonView> root_;
};

}  // namespace meridale
