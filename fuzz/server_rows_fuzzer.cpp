// What the servers send for place search, read as the program reads it. The first byte picks
// the reader: 'c' for the server configuration of place search (the configuration document's
// data), anything else for the rows of a place-search answer (the answer's body). Each refuses
// with DecodingError only; what it reads writes back and reads again unchanged.
#include <core/location/geo_name_model.h>
#include <core/model/supabase_configs.h>
#include <places/supabase_geo_names_client.h>
#include <records/json.h>

#include <exception>
#include <string>

#include "fuzz_support.h"

using namespace meridale;

namespace {

void checkConfigs(const Json& json) {
  std::optional<SupabaseConfigs> configs;
  try {
    configs = SupabaseConfigs::fromJson(json);
  } catch (const DecodingError&) {
    return;
  }
  const Json written = configs->toJson();
  const auto again = SupabaseConfigs::fromJson(Json::parse(written.dump()));
  fuzz::check(again == *configs && again.toJson() == written, "configuration read back changed",
              written.dump());
}

void checkRows(const Json& rows) {
  GeoNameList places;
  try {
    places = SupabaseGeoNamesClient::decodeRows(rows);
  } catch (const DecodingError&) {
    return;
  }
  fuzz::check(places.size() == rows.size(), "rows lost");
  for (const auto& place : places) {
    const Json written = place->toJson();
    const auto again = GeoNameModel::fromJson(Json::parse(written.dump()));
    fuzz::check(*again == *place && again->toJson() == written, "place read back changed",
                written.dump());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // Both arrive as JSON text; what is not JSON fails before these readers.
  const Json json = Json::parse(fuzz::text(data + 1, size - 1), nullptr, false);
  if (json.is_discarded()) return 0;
  try {
    if (data[0] == 'c')
      checkConfigs(json);
    else
      checkRows(json);
  } catch (const std::exception& error) {
    fuzz::fail("server answer reader threw", error.what());
  }
  return 0;
}
