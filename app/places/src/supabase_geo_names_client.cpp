/*
 * Looks up places by name or by coordinates through Supabase stored procedures and turns the
 * returned rows into GeoNameModel values. Each search keeps its own reference to the client, fills
 * a JSON object with the procedure's parameters, awaits rpc and passes the reply to decodeRows.
 * Nothing is caught here, so a failed call or an unreadable row surfaces where the caller awaits
 * the task. The self-hosted variants supply the endpoint from the build settings and pass no
 * configuration id.
 */
#include "places/supabase_geo_names_client.h"

#include <QString>

#include <tazel_logger/tazel_logger.h>

#include "coordinates_text.h"
#include "places_build_settings.h"

namespace meridale {

namespace {

std::shared_ptr<SupabaseClient> selfHostedClient() {
  return std::make_shared<SupabaseClient>(QString::fromUtf8(build_settings::kPlacesSelfHostedUrl),
                                          build_settings::kPlacesSelfHostedAnonKey);
}

// Works on QString so that trimming and lower-casing act on Unicode characters, not UTF-8 bytes: "
// LonDon \t" becomes "london".
std::string normalizedSearchText(const std::string& text) {
  return QString::fromStdString(text).trimmed().toLower().toStdString();
}

}  // namespace

SupabaseGeoNamesClient::SupabaseGeoNamesClient(std::shared_ptr<SupabaseClient> client,
                                               std::string searchProcedure,
                                               std::string coordinatesProcedure,
                                               std::optional<std::string> configId)
    : client_(std::move(client)),
      searchProcedure_(std::move(searchProcedure)),
      coordinatesProcedure_(std::move(coordinatesProcedure)),
      configId_(std::move(configId)) {}

// Gives "[eu-lite] " for the id eu-lite and an empty string without an id, so callers can prepend
// it unconditionally.
std::string SupabaseGeoNamesClient::logPrefix() const {
  return configId_ ? "[" + *configId_ + "] " : std::string();
}

// An exception from one row leaves the loop and drops the places already read; an empty array
// gives an empty list.
GeoNameList SupabaseGeoNamesClient::decodeRows(const Json& rows) {
  if (!rows.is_array()) {
    throw DecodingError("GeoNameModel", "", JsonReader::kindCause("an array of places", rows));
  }
  GeoNameList places;
  places.reserve(rows.size());
  for (const Json& row : rows) places.push_back(GeoNameModel::fromJson(row));
  return places;
}

// The text is taken by value because the coroutine frame must own it across the await.
QCoro::Task<GeoNameList> SupabaseGeoNamesClient::searchByName(std::string searchText,
                                                              int maxResults) {
  TazelLogger::debug<SupabaseGeoNamesClient>(logPrefix() + "Calling Supabase function " +
                                             searchProcedure_ + " with query: " + searchText);
  // The client stays alive for the whole call even when a new configuration replaces it.
  const std::shared_ptr<SupabaseClient> client = client_;
  Json params = Json::object();
  params["search_text"] = normalizedSearchText(searchText);
  params["max_results"] = maxResults;
  const Json rows = co_await client->rpc(searchProcedure_, std::move(params), RpcMethod::get);
  co_return decodeRows(rows);
}

QCoro::Task<GeoNameList> SupabaseGeoNamesClient::searchByCoordinates(int limit, double latitude,
                                                                     double longitude) {
  TazelLogger::debug<SupabaseGeoNamesClient>(
      logPrefix() + "Calling Supabase function " + coordinatesProcedure_ +
      " with coords: " + coordinatesText(latitude, longitude));
  const std::shared_ptr<SupabaseClient> client = client_;
  Json params = Json::object();
  params["lat"] = latitude;
  params["lon"] = longitude;
  // The limit is called limit_count here but max_results in the name search.
  params["limit_count"] = limit;
  const Json rows = co_await client->rpc(coordinatesProcedure_, std::move(params));
  co_return decodeRows(rows);
}

SelfHostedSupabaseGeoNamesClient::SelfHostedSupabaseGeoNamesClient()
    : SupabaseGeoNamesClient(selfHostedClient(), kSearchProcedure, kCoordinatesProcedure) {}

SelfHostedLiteSupabaseGeoNamesClient::SelfHostedLiteSupabaseGeoNamesClient()
    : SupabaseGeoNamesClient(selfHostedClient(), kSearchProcedure, kCoordinatesProcedure) {}

}  // namespace meridale
