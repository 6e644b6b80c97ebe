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

using Element = simdjson::dom::element;
using Type = simdjson::dom::element_type;

static_assert(sizeof(Element) <= 16 && std::is_trivially_copyable_v<Element>);

namespace {

// A parser's buffers above this size are not kept between parses.
constexpr std::size_t kKeptParserCapacity = std::size_t{1} << 20;

Element elementOf(const unsigned char* storage) {
  Element element;
  std::memcpy(static_cast<void*>(&element), storage, sizeof(Element));
  return element;
}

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

// Objects up to this many fields look for repeated names along the object itself; larger ones
// (a user's tags run to thousands) through an index, which keeps reading them linear.
constexpr std::size_t kLinearFieldLookup = 16;

// Calls visit(name, value) once per distinct name, as Json keeps an object: a repeated name in
// its first place, with its last value.
template <typename Visit>
void forEachDistinctField(const simdjson::dom::object& object, Visit&& visit) {
  if (object.size() <= kLinearFieldLookup) {
    // One walk along the object; repeats are found among the names already read. The table is
    // left uninitialised until a field is read into it: most objects read here are small.
    union Slot {
      Slot() {}  // NOLINT: deliberately leaves `field` uninitialised
      std::pair<std::string_view, Element> field;
    };
    std::array<Slot, kLinearFieldLookup> fields;
    std::array<std::uint64_t, kLinearFieldLookup> signatures;
    std::size_t count = 0;
    for (simdjson::dom::key_value_pair field : object) {
      const std::uint64_t signature = nameSignature(field.key);
      std::size_t at = 0;
      while (at < count && (signatures[at] != signature || fields[at].field.first != field.key))
        ++at;
      if (at < count) {
        fields[at].field.second = field.value;
      } else {
        signatures[count] = signature;
        new (&fields[count++].field) std::pair<std::string_view, Element>(field.key, field.value);
      }
    }
    for (std::size_t at = 0; at < count; ++at)
      visit(fields[at].field.first, fields[at].field.second);
    return;
  }
  std::vector<std::pair<std::string_view, Element>> fields;
  fields.reserve(object.size());
  std::unordered_map<std::string_view, std::size_t> places;
  places.reserve(object.size());
  for (simdjson::dom::key_value_pair field : object) {
    const auto [found, added] = places.try_emplace(field.key, fields.size());
    if (added) {
      fields.emplace_back(field.key, field.value);
    } else {
      fields[found->second].second = field.value;
    }
  }
  for (const auto& [name, value] : fields) visit(name, value);
}

Json elementToJson(Element element) {
  switch (element.type()) {
    case Type::ARRAY: {
      const simdjson::dom::array array = element.get_array().value_unsafe();
      Json out(Json::value_t::array);
      auto& items = out.get_ref<Json::array_t&>();
      items.reserve(array.size());
      for (Element item : array) items.push_back(elementToJson(item));
      return out;
    }
    case Type::OBJECT: {
      const simdjson::dom::object object = element.get_object().value_unsafe();
      Json out(Json::value_t::object);
      auto& fields = out.get_ref<Json::object_t&>();
      fields.reserve(object.size());
      forEachDistinctField(object, [&](std::string_view name, Element value) {
        fields.emplace_back(std::string(name), elementToJson(value));
      });
      return out;
    }
    case Type::INT64: {
      // Json's reader keeps integers written without a sign unsigned.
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

struct ParserSlot {
  std::unique_ptr<simdjson::dom::parser> parser;
  std::vector<char> padded;
};

// One slot per nesting level of ParsedJson on this thread.
thread_local std::vector<ParserSlot> parserSlots;
thread_local std::size_t parserDepth = 0;

}  // namespace

JsonView::JsonView(const Json& json) noexcept : json_(&json) {}

bool JsonView::is_null() const {
  return json_ ? json_->is_null() : elementOf(element_).type() == Type::NULL_VALUE;
}

bool JsonView::is_object() const {
  return json_ ? json_->is_object() : elementOf(element_).type() == Type::OBJECT;
}

bool JsonView::is_array() const {
  return json_ ? json_->is_array() : elementOf(element_).type() == Type::ARRAY;
}

bool JsonView::is_string() const {
  return json_ ? json_->is_string() : elementOf(element_).type() == Type::STRING;
}

bool JsonView::is_boolean() const {
  return json_ ? json_->is_boolean() : elementOf(element_).type() == Type::BOOL;
}

bool JsonView::is_number() const {
  if (json_) return json_->is_number();
  const Type type = elementOf(element_).type();
  return type == Type::INT64 || type == Type::UINT64 || type == Type::DOUBLE;
}

bool JsonView::is_number_integer() const {
  if (json_) return json_->is_number_integer();
  const Type type = elementOf(element_).type();
  return type == Type::INT64 || type == Type::UINT64;
}

bool JsonView::is_number_unsigned() const {
  if (json_) return json_->is_number_unsigned();
  const Element element = elementOf(element_);
  switch (element.type()) {
    case Type::UINT64:
      return true;
    case Type::INT64:
      return element.get_int64().value_unsafe() >= 0;
    default:
      return false;
  }
}

const char* JsonView::type_name() const {
  if (json_) return json_->type_name();
  switch (elementOf(element_).type()) {
    case Type::ARRAY:
      return "array";
    case Type::OBJECT:
      return "object";
    case Type::INT64:
    case Type::UINT64:
    case Type::DOUBLE:
      return "number";
    case Type::STRING:
      return "string";
    case Type::BOOL:
      return "boolean";
    case Type::NULL_VALUE:
      break;
  }
  return "null";
}

std::optional<JsonView> JsonView::find(std::string_view key) const {
  if (json_) {
    auto found = json_->find(key);
    if (found == json_->end()) return std::nullopt;
    return JsonView(*found);
  }
  const Element element = elementOf(element_);
  if (element.type() != Type::OBJECT) return std::nullopt;
  std::optional<JsonView> out;
  const simdjson::dom::object object = element.get_object().value_unsafe();
  for (simdjson::dom::key_value_pair field : object) {
    if (field.key != key) continue;
    JsonView value;
    std::memcpy(value.element_, static_cast<const void*>(&field.value), sizeof(Element));
    out = value;
  }
  return out;
}

std::string_view JsonView::stringView() const {
  if (json_) return json_->get_ref<const std::string&>();
  return elementOf(element_).get_string().value_unsafe();
}

bool JsonView::boolean() const {
  if (json_) return json_->get<bool>();
  return elementOf(element_).get_bool().value_unsafe();
}

std::int64_t JsonView::int64() const {
  if (json_) return json_->get<std::int64_t>();
  return elementOf(element_).get_int64().value_unsafe();
}

std::uint64_t JsonView::uint64() const {
  if (json_) return json_->get<std::uint64_t>();
  const Element element = elementOf(element_);
  if (element.type() == Type::INT64) {
    return static_cast<std::uint64_t>(element.get_int64().value_unsafe());
  }
  return element.get_uint64().value_unsafe();
}

double JsonView::number() const {
  if (json_) return json_->get<double>();
  const Element element = elementOf(element_);
  switch (element.type()) {
    case Type::INT64:
      return static_cast<double>(element.get_int64().value_unsafe());
    case Type::UINT64:
      return static_cast<double>(element.get_uint64().value_unsafe());
    default:
      return element.get_double().value_unsafe();
  }
}

std::size_t JsonView::fieldsWithRepeats() const {
  if (json_) return json_->is_object() ? json_->size() : 0;
  const Element element = elementOf(element_);
  if (element.type() != Type::OBJECT) return 0;
  return element.get_object().value_unsafe().size();
}

std::size_t JsonView::size() const {
  if (json_) return json_->is_array() || json_->is_object() ? json_->size() : 0;
  const Element element = elementOf(element_);
  switch (element.type()) {
    case Type::ARRAY:
      return element.get_array().value_unsafe().size();
    case Type::OBJECT: {
      // Each name once, as Json keeps it.
      const simdjson::dom::object object = element.get_object().value_unsafe();
      std::size_t count = 0;
      forEachDistinctField(object, [&](std::string_view, Element) { ++count; });
      return count;
    }
    default:
      return 0;
  }
}

void JsonView::forEachItemImpl(void* visit, void (*call)(void*, JsonView)) const {
  if (json_) {
    if (!json_->is_array()) return;
    for (const Json& item : json_->get_ref<const Json::array_t&>()) call(visit, JsonView(item));
    return;
  }
  const Element element = elementOf(element_);
  if (element.type() != Type::ARRAY) return;
  const simdjson::dom::array array = element.get_array().value_unsafe();
  for (Element item : array) {
    JsonView value;
    std::memcpy(value.element_, static_cast<const void*>(&item), sizeof(Element));
    call(visit, value);
  }
}

void JsonView::forEachFieldImpl(void* visit,
                                void (*call)(void*, std::string_view, JsonView)) const {
  if (json_) {
    if (!json_->is_object()) return;
    for (const auto& [name, value] : json_->get_ref<const Json::object_t&>()) {
      call(visit, name, JsonView(value));
    }
    return;
  }
  const Element element = elementOf(element_);
  if (element.type() != Type::OBJECT) return;
  forEachDistinctField(
      element.get_object().value_unsafe(), [&](std::string_view name, Element value) {
        JsonView view;
        std::memcpy(view.element_, static_cast<const void*>(&value), sizeof(Element));
        call(visit, name, view);
      });
}

void JsonView::readFieldsWithRepeats(std::string_view* names, JsonView* values) const {
  if (json_) {
    if (!json_->is_object()) return;
    for (const auto& [name, value] : json_->get_ref<const Json::object_t&>()) {
      *names++ = name;
      new (values++) JsonView(value);
    }
    return;
  }
  const Element element = elementOf(element_);
  if (element.type() != Type::OBJECT) return;
  const simdjson::dom::object object = element.get_object().value_unsafe();
  for (simdjson::dom::key_value_pair field : object) {
    *names++ = field.key;
    auto* view = new (values++) JsonView();
    std::memcpy(view->element_, static_cast<const void*>(&field.value), sizeof(Element));
  }
}

Json JsonView::toJson() const {
  if (json_) return *json_;
  return elementToJson(elementOf(element_));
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
  if (!slot.parser || mayHoldNegativeZero(text)) return;
  std::copy(text.begin(), text.end(), slot.padded.begin());
  Element root;
  if (slot.parser->parse(slot.padded.data(), text.size(), false).get(root) != simdjson::SUCCESS) {
    return;
  }
  JsonView view;
  std::memcpy(view.element_, static_cast<const void*>(&root), sizeof(Element));
  root_ = view;
}

ParsedJson::~ParsedJson() {
  ParserSlot& slot = parserSlots[--parserDepth];
  if (slot.parser && slot.parser->capacity() > kKeptParserCapacity) slot.parser.reset();
}

}  // namespace meridale
