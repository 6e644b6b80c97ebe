#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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
  JsonView(const Json& json) noexcept
      : ref_(&json) {}  // NOLINT: a Json is readable wherever a view is

  bool is_null() const { return strings_ ? tag() == 'n' : tree().is_null(); }
  bool is_object() const { return strings_ ? tag() == '{' : tree().is_object(); }
  bool is_array() const { return strings_ ? tag() == '[' : tree().is_array(); }
  bool is_string() const { return strings_ ? tag() == '"' : tree().is_string(); }
  bool is_boolean() const { return strings_ ? tag() == 't' || tag() == 'f' : tree().is_boolean(); }
  bool is_number() const {
    if (!strings_) return tree().is_number();
    const char t = tag();
    return t == 'l' || t == 'u' || t == 'd';
  }
  // Signed or unsigned, as Json counts them.
  bool is_number_integer() const {
    if (!strings_) return tree().is_number_integer();
    const char t = tag();
    return t == 'l' || t == 'u';
  }
  bool is_number_unsigned() const {
    if (!strings_) return tree().is_number_unsigned();
    const char t = tag();
    return t == 'u' || (t == 'l' && static_cast<std::int64_t>(next()) >= 0);
  }
  // Json's names: "null", "object", "array", "string", "boolean", "number".
  const char* type_name() const;

  // The value under `key` of an object (the last one when a name repeats, as Json keeps it);
  // nothing when missing or when this is no object.
  std::optional<JsonView> find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key).has_value(); }

  // The value as the kind it holds; calling one for another kind is a programming error.
  std::string_view stringView() const {
    if (!strings_) return tree().get_ref<const std::string&>();
    const std::uint8_t* at = strings_ + payload();
    std::uint32_t length = 0;
    std::memcpy(&length, at, sizeof length);
    return {reinterpret_cast<const char*>(at + sizeof length), length};
  }
  std::string string() const { return std::string(stringView()); }
  bool boolean() const { return strings_ ? tag() == 't' : tree().get<bool>(); }
  // is_number_integer() and not is_number_unsigned()
  std::int64_t int64() const {
    return strings_ ? static_cast<std::int64_t>(next()) : tree().get<std::int64_t>();
  }
  std::uint64_t uint64() const { return strings_ ? next() : tree().get<std::uint64_t>(); }
  double number() const;  // any number

  // Items of an array or fields of an object; 0 for anything else.
  std::size_t size() const {
    if (strings_ && tag() == '[') {
      // A document's array holds its count unless that is too large to hold.
      const std::size_t count = (tape()[index_] >> 32) & 0xffffff;
      if (count < 0xffffff) return count;
    }
    return countSlowly();
  }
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

  // Appends a compact form of the value to `out`: values of the same form read alike (the same
  // names in the same order, the same values), so a reader can tell a value it read before.
  void appendForm(std::string& out) const;

  // The same value as a Json tree, as Json's own reader builds it from the text.
  Json toJson() const;
  std::string dump() const { return toJson().dump(); }

 private:
  friend class ParsedJson;
  friend class JsonReader;
  JsonView() = default;
  JsonView(const std::uint64_t* tape, const std::uint8_t* strings, std::uint32_t index) noexcept
      : ref_(tape), strings_(strings), index_(index) {}

  // A field's value as a reader keeps it: a document's tape place, or a tree's node.
  using Slot = std::uintptr_t;
  // The fields of an object as written, a repeated name each time: names and values go to
  // `names` and `values` when there are at most `room` of them. Returns how many there are
  // (more than `room` when there are more, then without reading them).
  // When `expected` is given, `*same` tells whether the names are those, in that order.
  std::size_t readFields(std::string_view* names, Slot* values, std::size_t room,
                         const std::string_view* expected = nullptr, bool* same = nullptr) const;
  // The value of a field read by readFields() from this object.
  JsonView fieldValue(Slot slot) const {
    if (!strings_) return JsonView(*reinterpret_cast<const Json*>(slot));
    return JsonView(tape(), strings_, static_cast<std::uint32_t>(slot));
  }

  std::size_t countSlowly() const;
  void forEachItemImpl(void* visit, void (*call)(void*, JsonView)) const;
  void forEachFieldImpl(void* visit, void (*call)(void*, std::string_view, JsonView)) const;

  const Json& tree() const { return *static_cast<const Json*>(ref_); }
  const std::uint64_t* tape() const { return static_cast<const std::uint64_t*>(ref_); }
  // A document value's entry on the fast reader's tape: its kind in the top byte, then a
  // place in the strings or on the tape; a number's bits follow in the next entry.
  char tag() const { return static_cast<char>(tape()[index_] >> 56); }
  std::uint64_t payload() const { return tape()[index_] & 0x00ffffffffffffffULL; }
  std::uint64_t next() const { return tape()[index_ + 1]; }

  const void* ref_ = nullptr;              // the tree's node, or the document's tape
  const std::uint8_t* strings_ = nullptr;  // the document's strings; null for a tree
  std::uint32_t index_ = 0;                // the value's place on the tape
};

namespace detail {

template <typename Word>
Word wordAt(const char* at) noexcept {
  Word word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Field names are short: compared a word at a time, without a call.
[[gnu::always_inline]] inline bool sameName(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  if (n >= 8) {
    if (wordAt<std::uint64_t>(p + n - 8) != wordAt<std::uint64_t>(q + n - 8)) return false;
    if (n <= 16) return wordAt<std::uint64_t>(p) == wordAt<std::uint64_t>(q);
    for (std::size_t i = 0; i + 8 < n; i += 8)
      if (wordAt<std::uint64_t>(p + i) != wordAt<std::uint64_t>(q + i)) return false;
    return true;
  }
  if (n >= 4) {
    return wordAt<std::uint32_t>(p) == wordAt<std::uint32_t>(q) &&
           wordAt<std::uint32_t>(p + n - 4) == wordAt<std::uint32_t>(q + n - 4);
  }
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return false;
  return true;
}

}  // namespace detail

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
