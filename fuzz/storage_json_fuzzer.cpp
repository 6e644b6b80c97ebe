// The storage's reading of stored text. The first byte picks the reader:
// 'k' — a stored key: one a container claims reads as a key that is stored under exactly that
//       form again, and any valid key is claimed back from its stored form;
// anything else — stored JSON: the fast reader gives what the standard reader gives, refusals
//       are FormatError (TypeError for a non-object where an object belongs), and a value read
//       writes back to text that reads as the same value.
#include <tazel_storage/json_codec.h>
#include <tazel_storage/json_storage_container.h>
#include <tazel_storage/shared_preferences_backend.h>
#include <tazel_storage/storage_errors.h>

#include <exception>
#include <memory>
#include <string>

#include "fuzz_support.h"

using namespace meridale;

namespace {

JsonStorageContainer<Json>& container() {
  static auto backend = std::make_shared<SharedPreferencesBackend>(PreferencesStore::inMemory());
  static JsonStorageContainer<Json> instance(
      backend, "notes", [](const Json& value) { return value.value("id", std::string("x")); },
      [](const Json& value) { return value; }, [](Json value) { return value; });
  return instance;
}

void checkKey(const std::string& text) {
  auto& notes = container();
  if (notes.isAssociatedKey(text)) {
    const std::string key = notes.decodeKey(text);
    fuzz::check(notes.encodeKey(key) == text, "claimed stored key is not the key's stored form");
  }
  try {
    notes.validateKey(text);
  } catch (const ArgumentError&) {
    return;
  }
  const std::string stored = notes.encodeKey(text);
  fuzz::check(notes.isAssociatedKey(stored), "stored form of a key not claimed");
  fuzz::check(notes.decodeKey(stored) == text, "stored form reads as another key");
}

void checkJson(std::string_view text) {
  std::optional<Json> read;
  try {
    read = jsonDecode(text);
  } catch (const FormatError&) {
  }
  // The standard reader, bounded in depth the same way.
  Json reference = Json(Json::value_t::discarded);
  if (!jsonNestsDeeperThan(text)) reference = Json::parse(text, nullptr, false);
  if (reference.is_discarded()) {
    fuzz::check(!read.has_value(), "fast reader accepted what the standard reader refuses");
  } else {
    fuzz::check(read.has_value(), "refused what the standard reader accepts");
    fuzz::check(*read == reference, "fast reader read another value", reference.dump());
  }
  const auto lenient = tryJsonDecode(text);
  fuzz::check(lenient.has_value() == read.has_value() && (!read || *lenient == *read),
              "lenient reader disagrees with the strict one");
  if (!read) return;
  fuzz::check(jsonDecode(jsonEncode(*read)) == *read, "value changed through its written text");
  try {
    fuzz::check(jsonDecodeObject(text).is_object(), "object reader gave no object");
  } catch (const TypeError&) {
    fuzz::check(!read->is_object(), "object refused as another kind");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto input = fuzz::text(data + 1, size - 1);
  try {
    if (data[0] == 'k')
      checkKey(std::string(input));
    else
      checkJson(input);
  } catch (const std::exception& error) {
    fuzz::fail("storage reader threw", error.what());
  }
  return 0;
}
