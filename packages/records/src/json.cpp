#include "records/json.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

namespace meridale {

namespace {
std::string describe(JsonView value) {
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

namespace {

constexpr std::size_t kShapeSlots = 64;  // a power of two, well above the tabled fields
constexpr std::size_t kGuesses = 32;     // look-ups of a reader whose places are remembered

// Field names are short: compared here a word at a time, without a call.
template <typename Word>
Word wordAt(const char* at) {
  Word word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

[[gnu::always_inline]] inline bool sameName(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 <= n; i += 8)
      if (wordAt<std::uint64_t>(p + i) != wordAt<std::uint64_t>(q + i)) return false;
    return wordAt<std::uint64_t>(p + n - 8) == wordAt<std::uint64_t>(q + n - 8);
  }
  if (n >= 4) {
    return wordAt<std::uint32_t>(p) == wordAt<std::uint32_t>(q) &&
           wordAt<std::uint32_t>(p + n - 4) == wordAt<std::uint32_t>(q + n - 4);
  }
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return false;
  return true;
}

std::size_t slotOf(std::uint64_t signature, unsigned shift) {
  return static_cast<std::size_t>((signature * 0x9e3779b97f4a7c15ULL) >> shift);
}

}  // namespace

// The fields of objects whose names have the same signatures in the same order. When those
// signatures all differ, so do the names: a name is then found by its signature alone and
// confirmed against the one field that has it, and no name repeats.
struct JsonReader::Shape {
  std::uint64_t key = 0;  // of the count and the signatures
  std::size_t count = 0;  // fields as written
  bool distinct = true;   // no two signatures alike
  std::array<std::uint64_t, kTabledFields> signatures{};
  std::array<std::uint8_t, kShapeSlots> slots{};  // 1 + a field's place; 0 for a free slot
  // 1 + the place the n-th look-up of the last reader found: readers of a class ask in one order.
  mutable std::array<std::uint8_t, kGuesses> guesses{};

  Shape(std::uint64_t key, std::size_t count, const std::uint64_t* given) : key(key), count(count) {
    for (std::size_t i = 0; i < count; ++i) {
      signatures[i] = given[i];
      std::size_t s = slotOf(given[i], 58);
      for (; slots[s] != 0; s = (s + 1) % kShapeSlots)
        if (signatures[slots[s] - 1U] == given[i]) distinct = false;
      slots[s] = static_cast<std::uint8_t>(i + 1);
    }
  }

  bool matches(std::uint64_t otherKey, std::size_t otherCount, const std::uint64_t* given) const {
    if (key != otherKey || count != otherCount) return false;
    for (std::size_t i = 0; i < count; ++i)
      if (signatures[i] != given[i]) return false;
    return true;
  }

  // The place of the one field with this signature; `count` when none has it.
  std::size_t place(std::uint64_t signature) const {
    for (std::size_t s = slotOf(signature, 58); slots[s] != 0; s = (s + 1) % kShapeSlots) {
      const std::size_t at = slots[s] - 1U;
      if (signatures[at] == signature) return at;
    }
    return count;
  }
};

namespace {

// The shapes seen on this thread, by their key. A shape is never dropped while the thread runs
// (readers hold them); past the bound, objects of a new shape are looked up in place.
constexpr std::size_t kShapeCacheSlots = 256;
constexpr std::size_t kCachedShapes = 192;

struct ShapeCache {
  std::array<std::unique_ptr<JsonReader::Shape>, kShapeCacheSlots> slots;
  std::size_t used = 0;
};

thread_local ShapeCache shapeCache;

}  // namespace

JsonReader::JsonReader(JsonView json, const char* className) : json_(json), className_(className) {
  if (!json_.is_object()) fail("", kindCause("an object", json_));
  const std::size_t count = json_.fieldsWithRepeats();
  if (count > kTabledFields) return;
  json_.readFieldsWithRepeats(names_.data(), &values_[0].value);
  std::array<std::uint64_t, kTabledFields> signatures;
  std::uint64_t key = count;
  for (std::size_t i = 0; i < count; ++i) {
    signatures[i] = nameSignature(names_[i]);
    key = (key ^ signatures[i]) * 0x100000001b3ULL;
  }
  auto& cache = shapeCache.slots;
  std::size_t s = slotOf(key, 56);
  for (; cache[s]; s = (s + 1) % kShapeCacheSlots) {
    if (cache[s]->matches(key, count, signatures.data())) break;
  }
  if (!cache[s]) {
    if (shapeCache.used >= kCachedShapes) return;
    ++shapeCache.used;
    cache[s] = std::make_unique<Shape>(key, count, signatures.data());
  }
  if (cache[s]->distinct) shape_ = cache[s].get();
}

JsonReader::~JsonReader() = default;

std::optional<JsonView> JsonReader::raw(std::string_view key) const {
  if (!shape_) return json_.find(key);
  const std::size_t asked = asked_++;
  if (asked < kGuesses) {
    const std::uint8_t guess = shape_->guesses[asked];
    if (guess != 0 && sameName(names_[guess - 1U], key)) return values_[guess - 1U].value;
  }
  const std::size_t place = shape_->place(nameSignature(key));
  if (place == shape_->count || !sameName(names_[place], key)) return std::nullopt;
  if (asked < kGuesses) shape_->guesses[asked] = static_cast<std::uint8_t>(place + 1);
  return values_[place].value;
}

bool JsonReader::isAbsent(std::string_view key) const {
  const auto v = raw(key);
  return !v || v->is_null();
}

void JsonReader::fail(std::string_view key, std::string cause) const {
  throw DecodingError(className_, std::string(key), std::move(cause));
}

std::string JsonReader::kindCause(std::string_view expected, JsonView got) {
  return "expected " + std::string(expected) + ", got " + describe(got);
}

JsonView JsonReader::require(std::string_view key) const {
  const auto v = raw(key);
  if (!v) fail(key, "missing required value");
  if (v->is_null()) fail(key, "required value is null");
  return *v;
}

std::optional<JsonView> JsonReader::present(std::string_view key) const {
  auto v = raw(key);
  if (v && v->is_null()) return std::nullopt;
  return v;
}

std::string JsonReader::stringOf(std::string_view key, JsonView v) const {
  if (!v.is_string()) fail(key, kindCause("a string", v));
  return v.string();
}

std::string_view JsonReader::codeOf(std::string_view key, JsonView v) const {
  if (!v.is_string()) fail(key, kindCause("a string", v));
  return v.stringView();
}

std::string JsonReader::string(std::string_view key) const {
  return stringOf(key, require(key));
}

std::optional<std::string> JsonReader::optString(std::string_view key) const {
  const auto v = present(key);
  if (!v) return std::nullopt;
  return stringOf(key, *v);
}

double JsonReader::numberOf(std::string_view key, JsonView v) const {
  if (!v.is_number()) fail(key, kindCause("a number", v));
  return v.number();
}

double JsonReader::number(std::string_view key) const {
  return numberOf(key, require(key));
}

std::optional<double> JsonReader::optNumber(std::string_view key) const {
  const auto v = present(key);
  if (!v) return std::nullopt;
  return numberOf(key, *v);
}

std::int64_t JsonReader::integer(std::string_view key) const {
  return integerOf(key, require(key));
}

std::int64_t JsonReader::integerOf(std::string_view key, JsonView v) const {
  if (v.is_number_unsigned()) {
    const std::uint64_t u = v.uint64();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) {
      fail(key, "integer " + std::to_string(u) + " is beyond the signed 64-bit range");
    }
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.int64();
  if (!v.is_number()) fail(key, kindCause("a number", v));
  const double d = v.number();
  // Anything outside this range cannot be an integer of ours (and the cast would be undefined).
  if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) fail(key, "number cannot be made an integer");
  return static_cast<std::int64_t>(std::trunc(d));
}

std::optional<std::int64_t> JsonReader::optInteger(std::string_view key) const {
  const auto v = present(key);
  if (!v) return std::nullopt;
  return integerOf(key, *v);
}

bool JsonReader::booleanOf(std::string_view key, JsonView v) const {
  if (!v.is_boolean()) fail(key, kindCause("a boolean", v));
  return v.boolean();
}

bool JsonReader::boolean(std::string_view key) const {
  return booleanOf(key, require(key));
}

bool JsonReader::boolean(std::string_view key, bool fallback) const {
  return optBoolean(key).value_or(fallback);
}

std::optional<bool> JsonReader::optBoolean(std::string_view key) const {
  const auto v = present(key);
  if (!v) return std::nullopt;
  return booleanOf(key, *v);
}

std::vector<std::string> JsonReader::stringList(std::string_view key) const {
  return list<std::string>(key, [&](JsonView item) {
    if (!item.is_string()) fail(key, "list element: " + kindCause("a string", item));
    return item.string();
  });
}

OrderedSet<std::string> JsonReader::stringSet(std::string_view key) const {
  OrderedSet<std::string> out;
  const auto present = this->present(key);
  if (!present) return out;
  const JsonView value = *present;
  if (!value.is_array()) fail(key, kindCause("an array", value));
  out.reserve(value.size());
  value.forEachItem([&](JsonView item) {
    if (!item.is_string()) fail(key, "list element: " + kindCause("a string", item));
    out.insert(item.string());
  });
  return out;
}

OrderedMap<std::string, std::vector<std::string>> JsonReader::stringListMap(
    std::string_view key) const {
  OrderedMap<std::string, std::vector<std::string>> out;
  const auto present = this->present(key);
  if (!present) return out;
  const JsonView value = *present;
  if (!value.is_object()) fail(key, kindCause("an object", value));
  value.forEachField([&](std::string_view name, JsonView v) {
    const std::string k(name);
    if (!v.is_array()) fail(key, "value of \"" + k + "\": " + kindCause("an array", v));
    std::vector<std::string> items;
    items.reserve(v.size());
    v.forEachItem([&](JsonView item) {
      if (!item.is_string()) fail(key, "element of \"" + k + "\": " + kindCause("a string", item));
      items.push_back(item.string());
    });
    out.set(k, std::move(items));
  });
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
  // The keys are unique already: appended in order, without the object's linear key search.
  auto& entries =
      static_cast<std::vector<std::pair<const std::string, Json>>&>(out.get_ref<Json::object_t&>());
  entries.reserve(map.size());
  for (const auto& [k, v] : map) entries.emplace_back(k, Json(v));
  return out;
}

}  // namespace meridale
