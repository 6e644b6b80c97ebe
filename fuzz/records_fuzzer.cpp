// The strict record readers over stored JSON. The first byte picks the record kind (a digit
// '0'-'9', or 'u', 'l', 'o' for the signed-in user's records), the rest is the stored text. A
// record read back must write the same JSON and read again to an equal record; a refused one
// fails with the reader's typed error and nothing else.
#include <core/location/location_model.h>
#include <core/model/abbr_utc_offset.h>
#include <core/model/account.h>
#include <core/model/association.h>
#include <core/model/changelog.h>
#include <core/model/country.h>
#include <core/model/entity.h>
#include <core/model/reminder.h>
#include <core/model/supabase_configs.h>
#include <firebase/auth_user.h>
#include <onboarding_store/onboarding_info.h>
#include <records/json.h>
#include <records_testing/fake_clock.h>
#include <tazel_storage/json_codec.h>
#include <tazel_storage/storage_errors.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "fuzz_support.h"

using namespace meridale;

namespace {

const FakeClock& fixedClock() {
  static const FakeClock fixed = FakeClock::atMillis(1'750'000'000'000);
  return fixed;
}

template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <typename T>
Json written(const T& record) {
  if constexpr (IsSharedPtr<T>::value)
    return record->toJson();
  else
    return record.toJson();
}

template <typename T>
bool same(const T& a, const T& b) {
  if constexpr (IsSharedPtr<T>::value)
    return *a == *b;
  else if constexpr (std::is_same_v<T, Changelog>)
    return true;  // compared by identity only; its JSON is compared below
  else
    return a == b;
}

// Reads `json` with `read`; `refused` tells whether an exception is one of the reader's own.
template <typename Read, typename Refused>
void roundTrip(const char* kind, const Json& json, Read read, Refused refused) {
  using Record = std::invoke_result_t<Read, const Json&>;
  // Read straight from the text as well, as a container reads it: the same record or the same
  // refusal as from the tree.
  const std::string text = json.dump();
  const ParsedJson parsed(text);
  std::optional<Record> direct;
  std::string directError;
  if (parsed.root()) {
    try {
      direct.emplace(read(*parsed.root()));
    } catch (const std::exception& error) {
      directError = error.what();
    }
  }
  std::optional<Record> first;
  try {
    first.emplace(read(json));
  } catch (const std::exception& error) {
    if (!refused(error)) fuzz::fail(kind, std::string("untyped refusal: ") + error.what());
    fuzz::check(!direct && (!parsed.root() || directError == error.what()), kind,
                "read from the text unlike from the tree: " + directError);
    return;
  }
  if (parsed.root()) {
    fuzz::check(direct.has_value(), kind, "refused from the text only: " + directError);
    fuzz::check(written(*direct) == written(*first) && same(*first, *direct), kind,
                "record read from the text differs from the tree's");
  }
  const Json out = written(*first);
  // Back through the stored text, as the store keeps it.
  const Json stored = jsonDecode(jsonEncode(out));
  std::optional<Record> second;
  try {
    second.emplace(read(stored));
  } catch (const std::exception& error) {
    fuzz::fail(kind, std::string("written form refused: ") + error.what() + " in " + out.dump());
  }
  fuzz::check(written(*second) == out, kind, "written form changed: " + out.dump());
  fuzz::check(same(*first, *second), kind, "record changed through its written form");
}

bool decodingError(const std::exception& error) {
  return dynamic_cast<const DecodingError*>(&error) != nullptr;
}
// Kinds chosen by a "type" code refuse an unknown code with std::invalid_argument.
bool decodingOrKindError(const std::exception& error) {
  return decodingError(error) || dynamic_cast<const std::invalid_argument*>(&error) != nullptr;
}
bool jsonTypeError(const std::exception& error) {
  return dynamic_cast<const nlohmann::json::type_error*>(&error) != nullptr;
}
// An entity of an earlier release whose "timeZoneName" is not text, and an association with no
// text "type", are refused by the JSON library's own type check.
bool entityError(const std::exception& error) {
  return decodingError(error) || jsonTypeError(error);
}
bool associationError(const std::exception& error) {
  return decodingOrKindError(error) || jsonTypeError(error);
}

// The user an account lookup reports is kept as the stored session's user, and must read back
// from that form as the same user.
void lookedUpUser(const Json& json) {
  std::optional<AuthUser> user;
  try {
    user = AuthUser::fromLookup(json);
  } catch (const std::exception& error) {
    if (!decodingError(error))
      fuzz::fail("looked-up user", std::string("untyped refusal: ") + error.what());
    return;
  }
  const Json stored = user->toJson();
  try {
    fuzz::check(AuthUser::fromJson(jsonDecode(jsonEncode(stored))) == *user, "looked-up user",
                "changed through its stored form: " + stored.dump());
  } catch (const DecodingError& error) {
    fuzz::fail("looked-up user", std::string("stored form refused: ") + error.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Json json;
  try {
    json = jsonDecode(fuzz::text(data + 1, size - 1));
  } catch (const FormatError&) {
    return 0;
  }
  switch (data[0]) {
    case 'u':
      roundTrip("AuthUser", json, AuthUser::fromJson, decodingError);
      return 0;
    case 'l':
      lookedUpUser(json);
      return 0;
    case 'o':
      roundTrip(
          "OnboardingInfo", json, [](JsonView j) { return OnboardingInfo::fromJson(j.toJson()); },
          decodingError);
      return 0;
  }
  switch (static_cast<std::uint8_t>(data[0] - '0') % 10) {
    case 0:
      roundTrip(
          "Entity", json, [](JsonView j) { return Entity::fromJson(j, fixedClock()); },
          entityError);
      break;
    case 1:
      roundTrip("Account", json, Account::fromJson, decodingError);
      break;
    case 2:
      roundTrip("Reminder", json, Reminder::fromJson, decodingError);
      break;
    case 3:
      roundTrip("Changelog", json, Changelog::fromJson, decodingError);
      break;
    case 4:
      roundTrip("SupabaseConfigs", json, SupabaseConfigs::fromJson, decodingError);
      break;
    case 5:
      roundTrip(
          "LocationModel", json,
          [](JsonView j) { return LocationModel::fromJson(j, fixedClock()); }, decodingOrKindError);
      break;
    case 6:
      roundTrip("Association", json, Association::fromJson, associationError);
      break;
    case 7:
      roundTrip("Country", json, Country::fromJson, decodingError);
      break;
    case 8:
      roundTrip("AbbrUTCOffset", json, AbbrUTCOffset::fromJson, decodingError);
      break;
    case 9:
      roundTrip("SupabaseClientConfig", json, SupabaseClientConfig::fromJson, decodingError);
      break;
  }
  return 0;
}
