/*
 * Turns a JSON object into typed C++ values field by field, throwing DecodingError with the class,
 * key and cause when a required value is missing or a value has the wrong kind. A reader copies
 * the names and value places of a small object into a table and ties it to a shape, a per-thread
 * record of the same names in the same order. The typed getters find a key through the shape's
 * guess or a backward search, then check and convert the value. A nesting check on raw text and
 * the writing of ordered containers to Json complete it.
 */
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

// The base is initialised before the members, so the message is built while the strings are still
// whole and only then are they moved. An empty key, as for a value that is not an object at all,
// leaves out the "at key" part.
DecodingError::DecodingError(std::string className, std::string key, std::string cause)
    : std::runtime_error("Failed to decode " + className +
                         (key.empty() ? std::string() : " at key \"" + key + "\"") + ": " + cause),
      className_(std::move(className)),
      key_(std::move(key)),
      cause_(std::move(cause)) {}

// The names of objects of one class written in one order, kept by the shape itself.
struct JsonReader::Shape {
  // Compared by address, never by text: the same name at two addresses gives separate shapes.
  const char* className;
  std::size_t count;
  // `names` views into this string, so a Shape must stay where it was built; short text lies
  // inside the string object itself.
  std::string text;  // the names, one after the other
  std::array<std::string_view, kTabledFields> names{};
  // 1 + the place the n-th look-up of the last reader found: readers of a class ask in one
  // order. Only a hint, confirmed against the name at that place.
  mutable std::array<std::uint8_t, kGuesses> guesses{};
  std::unique_ptr<Shape> next;  // another shape of the same class and count

  Shape(const char* className, const std::string_view* given, std::size_t count)
      : className(className), count(count) {
    std::size_t size = 0;
    for (std::size_t i = 0; i < count; ++i) size += given[i].size();
    text.reserve(size);
    for (std::size_t i = 0; i < count; ++i) text += given[i];
    // Views are taken only once the text is whole, as appending could move it. For "id" and "name"
    // they start at 0 and 2.
    for (std::size_t i = 0, at = 0; i < count; at += given[i].size(), ++i)
      names[i] = std::string_view(text).substr(at, given[i].size());
  }

  bool fits(const char* otherClass, const std::string_view* given, std::size_t otherCount) const {
    if (className != otherClass || count != otherCount) return false;
    for (std::size_t i = 0; i < count; ++i)
      if (!detail::sameName(names[i], given[i])) return false;
    return true;
  }
};

namespace {

// The shapes seen on this thread, by class and count of fields. A shape is never dropped while
// the thread runs (readers hold them); past the bound, objects of a new shape are searched.
constexpr std::size_t kShapeCacheSlots = 64;
constexpr std::size_t kCachedShapes = 192;

// Each slot heads a chain that can mix classes and counts falling on the same slot; `used` counts
// the shapes of all chains together.
struct ShapeCache {
  std::array<std::unique_ptr<JsonReader::Shape>, kShapeCacheSlots> slots;
  std::size_t used = 0;
};

thread_local ShapeCache shapeCache;

std::size_t shapeSlot(const char* className, std::size_t count) {
  const auto key = (reinterpret_cast<std::uintptr_t>(className) ^ count) * 0x9e3779b97f4a7c15ULL;
  return static_cast<std::size_t>(key >> 58);
}
// The shift by 58 leaves the top 6 of 64 bits, so slots run from 0 to 63; another slot count needs
// another shift.
static_assert(kShapeCacheSlots == 64);

}  // namespace

JsonReader::JsonReader(JsonView json, const char* className) : json_(json), className_(className) {
  if (!json_.is_object()) fail("", kindCause("an object", json_));
  const std::size_t written = json_.fieldsWithRepeats();
  // Repeated names count here, so every written field has room in the table. A larger object
  // leaves the table unread, and search() recognises it by count_.
  if (written > kTabledFields) {
    count_ = written;
    return;
  }
  // The names are compared with the likeliest shape's as they are read.
  std::unique_ptr<Shape>* at = &shapeCache.slots[shapeSlot(className_, written)];
  // Only the head of the chain is tried during reading, and only if class and count agree, so each
  // name read has one to be compared with.
  const Shape* likeliest =
      *at && (*at)->className == className_ && (*at)->count == written ? at->get() : nullptr;
  bool same = false;
  count_ = json_.readFields(names_.items, values_.items, kTabledFields,
                            likeliest ? likeliest->names.data() : nullptr, &same);
  if (same) {
    guesses_ = (*at)->guesses.data();
    return;
  }
  // When no shape fits, `at` ends on the empty link that closes the chain, which is where the new
  // shape goes.
  for (; *at; at = &(*at)->next) {
    if ((*at)->fits(className_, names_.items, count_)) {
      guesses_ = (*at)->guesses.data();
      return;
    }
  }
  if (shapeCache.used >= kCachedShapes) return;
  ++shapeCache.used;
  *at = std::make_unique<Shape>(className_, names_.items, count_);
  // Points into a shape the chain owns; chains only grow at their end, so the pointer stays good.
  // The guesses are written without a lock, so a reader belongs on the thread that made it.
  guesses_ = (*at)->guesses.data();
}

JsonReader::~JsonReader() = default;

[[gnu::always_inline]] inline JsonView JsonReader::lookUp(std::string_view key) const {
  // Every look-up counts, isAbsent() and raw() included, so guesses hit best when a class asks for
  // its keys in the same order each time.
  const std::size_t asked = asked_++;
  if (guesses_ && asked < kGuesses) {
    // The names are the shape's, so the place another reader found is this name's last one.
    const std::uint8_t guess = guesses_[asked];
    // If the first key asked for was last found at place 2, guesses_[0] is 3 and one comparison
    // with names_.items[2] settles it. A wrong guess only costs the search.
    if (guess != 0 && detail::sameName(names_.items[guess - 1U], key))
      return json_.fieldValue(values_.items[guess - 1U]);
  }
  return search(key, asked);
}

[[gnu::always_inline]] inline JsonView JsonReader::lookUpPresent(std::string_view key) const {
  const JsonView v = lookUp(key);
  return found(v) && !v.is_null() ? v : JsonView();
}

JsonView JsonReader::search(std::string_view key, std::size_t asked) const {
  if (count_ > kTabledFields) {
    const auto value = json_.find(key);
    return value ? *value : JsonView();
  }
  // The last field of that name, as Json keeps it.
  for (std::size_t place = count_; place-- > 0;) {
    if (!detail::sameName(names_.items[place], key)) continue;
    // Corrects the guess for the next reader of this shape; 0 stays free to mean that nothing was
    // found yet.
    if (guesses_ && asked < kGuesses) guesses_[asked] = static_cast<std::uint8_t>(place + 1);
    return json_.fieldValue(values_.items[place]);
  }
  // A missing key leaves the guess alone, so asking for it searches the whole table each time.
  return JsonView();
}

// Unlike present(), hands back a written null as a value, so callers can tell it from a missing
// key.
std::optional<JsonView> JsonReader::raw(std::string_view key) const {
  const JsonView value = lookUp(key);
  if (!found(value)) return std::nullopt;
  return value;
}

bool JsonReader::isAbsent(std::string_view key) const {
  const JsonView v = lookUp(key);
  return !found(v) || v.is_null();
}

// Always throws; callers read the value right after their check and rely on this not returning.
void JsonReader::fail(std::string_view key, std::string cause) const {
  throw DecodingError(className_, std::string(key), std::move(cause));
}

std::string JsonReader::kindCause(std::string_view expected, JsonView got) {
  return "expected " + std::string(expected) + ", got " + describe(got);
}

JsonView JsonReader::require(std::string_view key) const {
  const JsonView v = lookUp(key);
  if (!found(v)) fail(key, "missing required value");
  if (v.is_null()) fail(key, "required value is null");
  return v;
}

std::optional<JsonView> JsonReader::present(std::string_view key) const {
  const JsonView v = lookUpPresent(key);
  if (!found(v)) return std::nullopt;
  return v;
}

std::string JsonReader::stringOf(std::string_view key, JsonView v) const {
  if (!v.is_string()) fail(key, kindCause("a string", v));
  return v.string();
}

// Gives a view instead of a copy, so the result must not outlive the text behind `v`.
std::string_view JsonReader::codeOf(std::string_view key, JsonView v) const {
  if (!v.is_string()) fail(key, kindCause("a string", v));
  return v.stringView();
}

std::string JsonReader::string(std::string_view key) const {
  return stringOf(key, require(key));
}

// As in the other opt getters, missing and null both give nullopt, while a value of the wrong kind
// still fails.
std::optional<std::string> JsonReader::optString(std::string_view key) const {
  const JsonView v = lookUpPresent(key);
  if (!found(v)) return std::nullopt;
  return stringOf(key, v);
}

double JsonReader::numberOf(std::string_view key, JsonView v) const {
  if (!v.is_number()) fail(key, kindCause("a number", v));
  return v.number();
}

double JsonReader::number(std::string_view key) const {
  return numberOf(key, require(key));
}

std::optional<double> JsonReader::optNumber(std::string_view key) const {
  const JsonView v = lookUpPresent(key);
  if (!found(v)) return std::nullopt;
  return numberOf(key, v);
}

std::int64_t JsonReader::integer(std::string_view key) const {
  return integerOf(key, require(key));
}

std::int64_t JsonReader::integerOf(std::string_view key, JsonView v) const {
  // Unsigned values are tested first so that 9223372036854775808, one past INT64_MAX, is refused
  // before the cast could make it negative.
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
  // Fractions are dropped toward zero without failing: 2.9 gives 2 and -2.9 gives -2. The bound of
  // 9.2e18 lies just under 2^63, about 9.223e18, which keeps the cast defined.
  return static_cast<std::int64_t>(std::trunc(d));
}

std::optional<std::int64_t> JsonReader::optInteger(std::string_view key) const {
  const JsonView v = lookUpPresent(key);
  if (!found(v)) return std::nullopt;
  return integerOf(key, v);
}

bool JsonReader::booleanOf(std::string_view key, JsonView v) const {
  if (!v.is_boolean()) fail(key, kindCause("a boolean", v));
  return v.boolean();
}

bool JsonReader::boolean(std::string_view key) const {
  return booleanOf(key, require(key));
}

// The fallback stands in for a missing or null value only; a string there still throws.
bool JsonReader::boolean(std::string_view key, bool fallback) const {
  return optBoolean(key).value_or(fallback);
}

std::optional<bool> JsonReader::optBoolean(std::string_view key) const {
  const JsonView v = lookUpPresent(key);
  if (!found(v)) return std::nullopt;
  return booleanOf(key, v);
}

std::vector<std::string> JsonReader::stringList(std::string_view key) const {
  return list<std::string>(key, [&](JsonView item) {
    if (!item.is_string()) fail(key, "list element: " + kindCause("a string", item));
    return item.string();
  });
}

OrderedSet<std::string> JsonReader::stringSet(std::string_view key) const {
  OrderedSet<std::string> out;
  const JsonView value = lookUpPresent(key);
  if (!found(value)) return out;
  if (!value.is_array()) fail(key, kindCause("an array", value));
  // Above 16 items this also builds the set's index at full size: 100 items get 256 slots at once,
  // so no insert has to rebuild it.
  out.reserve(value.size());
  value.forEachItem([&](JsonView item) {
    if (!item.is_string()) fail(key, "list element: " + kindCause("a string", item));
    // A repeated string is dropped silently and keeps its first position.
    out.insert(item.string());
  });
  return out;
}

OrderedMap<std::string, std::vector<std::string>> JsonReader::stringListMap(
    std::string_view key) const {
  OrderedMap<std::string, std::vector<std::string>> out;
  // The local hides the method of the same name, hence `this->`.
  const auto present = this->present(key);
  if (!present) return out;
  const JsonView value = *present;
  if (!value.is_object()) fail(key, kindCause("an object", value));
  // A name repeated in a parsed document arrives once, in its first place with its last value.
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

// Scans brackets without parsing, so it needs no recursion and does not notice malformed text.
// With a limit of 1, "[[1]]" returns true at the second bracket, while "[1]" is within it.
bool jsonNestsDeeperThan(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so that \" does not end the string and brackets after it
        // are not counted.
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

// Writes in insertion order, which equality ignores: two equal sets can give arrays in different
// order.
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
