#include "records/json_view.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/json.h"

namespace meridale {

namespace {

// A parser's buffers above this size are not kept between parses.
constexpr std::size_t kKeptParserCapacity = std::size_t{1} << 20;

// The fast reader's tape, read directly: one 64-bit entry per value with its kind in the top
// byte; a string's entry holds its place in the strings (a 32-bit length, then the bytes); a
// number's bits follow in the next entry; an array's or object's opening entry holds the place
// after its closing one in the low 32 bits and its count of items or fields (saturated) above.
constexpr std::uint64_t kCountMask = 0xffffff;

// The place of the value after the one at `at`.
inline std::uint32_t after(const std::uint64_t* tape, std::uint32_t at) {
  switch (static_cast<char>(tape[at] >> 56)) {
    case '[':
    case '{':
      return static_cast<std::uint32_t>(tape[at]);
    case 'l':
    case 'u':
    case 'd':
      return at + 2;
    default:
      return at + 1;
  }
}

inline std::string_view stringAt(const std::uint64_t* tape, const std::uint8_t* strings,
                                 std::uint32_t at) {
  const std::uint8_t* text = strings + (tape[at] & 0x00ffffffffffffffULL);
  std::uint32_t length = 0;
  std::memcpy(&length, text, sizeof length);
  return {reinterpret_cast<const char*>(text + sizeof length), length};
}

// Calls visit(item place) for each item of the array opening at `at`.
template <typename Visit>
void forEachItemAt(const std::uint64_t* tape, std::uint32_t at, Visit&& visit) {
  const std::uint32_t end = static_cast<std::uint32_t>(tape[at]) - 1;
  for (std::uint32_t i = at + 1; i < end; i = after(tape, i)) visit(i);
}

// Calls visit(name, value place) for each field of the object opening at `at`, as written.
template <typename Visit>
void forEachFieldAt(const std::uint64_t* tape, const std::uint8_t* strings, std::uint32_t at,
                    Visit&& visit) {
  const std::uint32_t end = static_cast<std::uint32_t>(tape[at]) - 1;
  for (std::uint32_t i = at + 1; i < end; i = after(tape, i + 1))
    visit(stringAt(tape, strings, i), i + 1);
}

// Items of the array or fields of the object opening at `at`, counted along when the tape's
// count is saturated.
std::size_t countAt(const std::uint64_t* tape, std::uint32_t at) {
  const std::size_t count = (tape[at] >> 32) & kCountMask;
  if (count < kCountMask) return count;
  std::size_t counted = 0;
  if (static_cast<char>(tape[at] >> 56) == '[') {
    forEachItemAt(tape, at, [&](std::uint32_t) { ++counted; });
  } else {
    const std::uint32_t end = static_cast<std::uint32_t>(tape[at]) - 1;
    for (std::uint32_t i = at + 1; i < end; i = after(tape, i + 1)) ++counted;
  }
  return counted;
}

// Whether the text may hold the number token -0: the fast reader gives it as the integer 0,
// which cannot be told from the unsigned 0 of the token 0.
bool mayHoldNegativeZero(std::string_view text) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* next = begin;
  while (next < end) {
    const auto* sign =
        static_cast<const char*>(std::memchr(next, '-', static_cast<std::size_t>(end - next)));
    if (!sign) return false;
    next = sign + 1;
    if (next == end || *next != '0') continue;
    const char before = sign == begin ? ' ' : sign[-1];
    const bool startsToken = before == '[' || before == ',' || before == ':' || before == ' ' ||
                             before == '\t' || before == '\n' || before == '\r';
    if (!startsToken) continue;
    const char after = next + 1 < end ? next[1] : ' ';
    if (after != '.' && after != 'e' && after != 'E') return true;
  }
  return false;
}

// Whether the document's tape holds an integer 0, as the tokens 0 and -0 both give: its kind's
// entry (nothing but the kind) then the value. A number's value may match too, which costs only
// a look at the text.
bool holdsIntegerZero(const std::uint64_t* tape) {
  constexpr std::uint64_t kInteger = std::uint64_t{'l'} << 56;
  const std::uint64_t words = tape[0] & 0x00ffffffffffffffULL;
  std::uint64_t at = 1;
  // Four entries at a time: most tapes hold no integer at all.
  for (; at + 4 < words; at += 4) {
    if ((tape[at] == kInteger) | (tape[at + 1] == kInteger) | (tape[at + 2] == kInteger) |
        (tape[at + 3] == kInteger)) {
      break;
    }
  }
  for (; at + 1 < words; ++at) {
    if (tape[at] == kInteger && tape[at + 1] == 0) return true;
  }
  return false;
}

// Objects up to this many fields look for repeated names along the object itself; larger ones
// (a user's tags run to thousands) through an index, which keeps reading them linear.
constexpr std::size_t kLinearFieldLookup = 16;

// Calls visit(name, value place) once per distinct name of the object opening at `at`, as
// Json keeps an object: a repeated name in its first place, with its last value.
template <typename Visit>
void forEachDistinctField(const std::uint64_t* tape, const std::uint8_t* strings, std::uint32_t at,
                          Visit&& visit) {
  if (countAt(tape, at) <= kLinearFieldLookup) {
    // One walk along the object; repeats are found among the names already read. The table is
    // left uninitialised until a field is read into it: most objects read here are small.
    union Slot {
      Slot() {}  // NOLINT: deliberately leaves `field` uninitialised
      std::pair<std::string_view, std::uint32_t> field;
    };
    std::array<Slot, kLinearFieldLookup> fields;
    std::array<std::uint64_t, kLinearFieldLookup> signatures;
    std::size_t count = 0;
    forEachFieldAt(tape, strings, at, [&](std::string_view name, std::uint32_t value) {
      const std::uint64_t signature = nameSignature(name);
      std::size_t place = 0;
      while (place < count &&
             (signatures[place] != signature || !detail::sameName(fields[place].field.first, name)))
        ++place;
      if (place < count) {
        fields[place].field.second = value;
      } else {
        signatures[count] = signature;
        new (&fields[count++].field) std::pair<std::string_view, std::uint32_t>(name, value);
      }
    });
    for (std::size_t place = 0; place < count; ++place)
      visit(fields[place].field.first, fields[place].field.second);
    return;
  }
  std::vector<std::pair<std::string_view, std::uint32_t>> fields;
  fields.reserve(countAt(tape, at));
  std::unordered_map<std::string_view, std::size_t> places;
  places.reserve(fields.capacity());
  forEachFieldAt(tape, strings, at, [&](std::string_view name, std::uint32_t value) {
    const auto [found, added] = places.try_emplace(name, fields.size());
    if (added) {
      fields.emplace_back(name, value);
    } else {
      fields[found->second].second = value;
    }
  });
  for (const auto& [name, value] : fields) visit(name, value);
}

std::uint64_t bitsAt(const std::uint64_t* tape, std::uint32_t at) {
  return tape[at + 1];
}

Json toJsonAt(const std::uint64_t* tape, const std::uint8_t* strings, std::uint32_t at) {
  switch (static_cast<char>(tape[at] >> 56)) {
    case '[': {
      Json out(Json::value_t::array);
      auto& items = out.get_ref<Json::array_t&>();
      items.reserve(countAt(tape, at));
      forEachItemAt(tape, at,
                    [&](std::uint32_t item) { items.push_back(toJsonAt(tape, strings, item)); });
      return out;
    }
    case '{': {
      Json out(Json::value_t::object);
      auto& fields = out.get_ref<Json::object_t&>();
      fields.reserve(countAt(tape, at));
      forEachDistinctField(tape, strings, at, [&](std::string_view name, std::uint32_t value) {
        fields.emplace_back(std::string(name), toJsonAt(tape, strings, value));
      });
      return out;
    }
    case 'l': {
      // Json's reader keeps integers written without a sign unsigned.
      const auto value = static_cast<std::int64_t>(bitsAt(tape, at));
      if (value < 0) return Json(value);
      return Json(static_cast<std::uint64_t>(value));
    }
    case 'u':
      return Json(bitsAt(tape, at));
    case 'd': {
      double value = 0;
      const std::uint64_t bits = bitsAt(tape, at);
      std::memcpy(&value, &bits, sizeof value);
      return Json(value);
    }
    case '"':
      return Json(stringAt(tape, strings, at));
    case 't':
      return Json(true);
    case 'f':
      return Json(false);
    default:
      break;
  }
  return Json(nullptr);
}

// Whether the tape of this build's fast reader reads as the walk above expects: checked once
// against the reader's own accessors, so a different layout refuses every text (read then by
// Json's reader) instead of misreading it.
bool tapeReadsAsExpected() {
  static const bool expected = [] {
    const std::string text =
        R"({"a":[1,-2,2.5,"s",true,false,null,{},[]],"bb":{"c":18446744073709551615},"d":"\u00e9"})";
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(text).get(root) != simdjson::SUCCESS) return false;
    const std::uint64_t* tape = parser.doc.tape.get();
    const std::uint8_t* strings = parser.doc.string_buf.get();
    if (!tape || !strings || static_cast<char>(tape[1] >> 56) != '{') return false;
    return toJsonAt(tape, strings, 1) == Json::parse(text) && countAt(tape, 1) == 3 &&
           root.get_object().value_unsafe().size() == 3;
  }();
  return expected;
}

struct ParserSlot {
  std::unique_ptr<simdjson::dom::parser> parser;
  std::vector<char> padded;
};

// One slot per nesting level of ParsedJson on this thread.
thread_local std::vector<ParserSlot> parserSlots;
thread_local std::size_t parserDepth = 0;

}  // namespace

const char* JsonView::type_name() const {
  if (!strings_) return tree().type_name();
  switch (tag()) {
    case '[':
      return "array";
    case '{':
      return "object";
    case 'l':
    case 'u':
    case 'd':
      return "number";
    case '"':
      return "string";
    case 't':
    case 'f':
      return "boolean";
    default:
      break;
  }
  return "null";
}

std::optional<JsonView> JsonView::find(std::string_view key) const {
  if (!strings_) {
    auto found = tree().find(key);
    if (found == tree().end()) return std::nullopt;
    return JsonView(*found);
  }
  if (tag() != '{') return std::nullopt;
  std::optional<JsonView> out;
  forEachFieldAt(tape(), strings_, index_, [&](std::string_view name, std::uint32_t value) {
    if (detail::sameName(name, key)) out = JsonView(tape(), strings_, value);
  });
  return out;
}

double JsonView::number() const {
  if (!strings_) return tree().get<double>();
  switch (tag()) {
    case 'l':
      return static_cast<double>(static_cast<std::int64_t>(next()));
    case 'u':
      return static_cast<double>(next());
    default: {
      double value = 0;
      const std::uint64_t bits = next();
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
  }
}

std::size_t JsonView::fieldsWithRepeats() const {
  if (!strings_) return tree().is_object() ? tree().size() : 0;
  return tag() == '{' ? countAt(tape(), index_) : 0;
}

std::size_t JsonView::countSlowly() const {
  if (!strings_) return tree().is_array() || tree().is_object() ? tree().size() : 0;
  switch (tag()) {
    case '[':
      return countAt(tape(), index_);
    case '{': {
      // Each name once, as Json keeps it.
      std::size_t count = 0;
      forEachDistinctField(tape(), strings_, index_,
                           [&](std::string_view, std::uint32_t) { ++count; });
      return count;
    }
    default:
      return 0;
  }
}

void JsonView::forEachItemImpl(void* visit, void (*call)(void*, JsonView)) const {
  if (!strings_) {
    if (!tree().is_array()) return;
    for (const Json& item : tree().get_ref<const Json::array_t&>()) call(visit, JsonView(item));
    return;
  }
  if (tag() != '[') return;
  forEachItemAt(tape(), index_,
                [&](std::uint32_t item) { call(visit, JsonView(tape(), strings_, item)); });
}

void JsonView::forEachFieldImpl(void* visit,
                                void (*call)(void*, std::string_view, JsonView)) const {
  if (!strings_) {
    if (!tree().is_object()) return;
    for (const auto& [name, value] : tree().get_ref<const Json::object_t&>()) {
      call(visit, name, JsonView(value));
    }
    return;
  }
  if (tag() != '{') return;
  forEachDistinctField(tape(), strings_, index_, [&](std::string_view name, std::uint32_t value) {
    call(visit, name, JsonView(tape(), strings_, value));
  });
}

std::size_t JsonView::readFields(std::string_view* names, Slot* values, std::size_t room,
                                 const std::string_view* expected, bool* same) const {
  bool matches = expected != nullptr;
  std::size_t count = 0;
  if (!strings_) {
    if (!tree().is_object()) return 0;
    const auto& fields = tree().get_ref<const Json::object_t&>();
    if (fields.size() > room) return fields.size();
    for (const auto& [name, value] : fields) {
      if (matches) matches = detail::sameName(name, expected[count]);
      names[count] = name;
      values[count++] = reinterpret_cast<Slot>(&value);
    }
  } else {
    if (tag() != '{') return 0;
    count = (tape()[index_] >> 32) & kCountMask;
    if (count > room) return count;
    std::size_t at = 0;
    forEachFieldAt(tape(), strings_, index_, [&](std::string_view name, std::uint32_t value) {
      if (matches) matches = detail::sameName(name, expected[at]);
      names[at] = name;
      values[at++] = value;
    });
  }
  if (same) *same = matches;
  return count;
}

void JsonView::appendForm(std::string& out) const {
  if (!strings_) {
    // Never the form of a document's value.
    out += 'J';
    out += tree().dump();
    return;
  }
  // The value's stretch of the tape, each entry as its kind and content (no places): measured
  // first, then written in place.
  const std::uint64_t* const t = tape();
  const std::uint32_t end = after(t, index_);
  std::size_t size = 0;
  for (std::uint32_t at = index_; at < end; ++at) {
    const auto tag = static_cast<char>(t[at] >> 56);
    ++size;
    if (tag == '"') {
      size += sizeof(std::uint32_t) + stringAt(t, strings_, at).size();
    } else if (tag == 'l' || tag == 'u' || tag == 'd') {
      size += sizeof(std::uint64_t);
      ++at;
    }
  }
  const std::size_t start = out.size();
  out.resize(start + size);
  char* to = out.data() + start;
  for (std::uint32_t at = index_; at < end; ++at) {
    const auto tag = static_cast<char>(t[at] >> 56);
    *to++ = tag;
    if (tag == '"') {
      const std::string_view text = stringAt(t, strings_, at);
      const auto length = static_cast<std::uint32_t>(text.size());
      std::memcpy(to, &length, sizeof length);
      to += sizeof length;
      std::memcpy(to, text.data(), text.size());
      to += text.size();
    } else if (tag == 'l' || tag == 'u' || tag == 'd') {
      std::memcpy(to, &t[++at], sizeof(std::uint64_t));
      to += sizeof(std::uint64_t);
    }
  }
}

Json JsonView::toJson() const {
  if (!strings_) return tree();
  return toJsonAt(tape(), strings_, index_);
}

ParsedJson::ParsedJson(std::string_view text) {
  if (parserSlots.size() <= parserDepth) parserSlots.resize(parserDepth + 1);
  ParserSlot& slot = parserSlots[parserDepth];
  if (!slot.parser) {
    slot.parser = std::make_unique<simdjson::dom::parser>();
    // The fast reader counts levels its own way (an empty innermost list may count or not):
    // at this bound it accepts nothing nested deeper than kMaxJsonDepth, and Json's reader
    // decides the few texts it refuses near the bound.
    if (slot.parser->allocate(simdjson::SIMDJSON_PADDING, kMaxJsonDepth) != simdjson::SUCCESS) {
      slot.parser.reset();
    }
    slot.padded = {};
  }
  if (slot.parser) slot.padded.resize(text.size() + simdjson::SIMDJSON_PADDING);
  ++parserDepth;  // nothing below throws
  if (!slot.parser || !tapeReadsAsExpected()) return;
  std::copy(text.begin(), text.end(), slot.padded.begin());
  simdjson::dom::element root;
  if (slot.parser->parse(slot.padded.data(), text.size(), false).get(root) != simdjson::SUCCESS) {
    return;
  }
  // The root is the tape's second entry (the first opens the document).
  const simdjson::dom::document& document = slot.parser->doc;
  if (!document.tape || !document.string_buf) return;
  // The text is searched for -0 only when the tape holds a 0 it may have come from.
  if (holdsIntegerZero(document.tape.get()) && mayHoldNegativeZero(text)) return;
  root_ = JsonView(document.tape.get(), document.string_buf.get(), 1);
}

ParsedJson::~ParsedJson() {
  ParserSlot& slot = parserSlots[--parserDepth];
  if (slot.parser && slot.parser->capacity() > kKeptParserCapacity) slot.parser.reset();
}

}  // namespace meridale
