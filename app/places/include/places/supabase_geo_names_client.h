#pragma once

#include <memory>
#include <optional>
#include <string>

#include "places/geo_names_client.h"
#include "places/supabase_client.h"

namespace meridale {

// Place search through two remote procedures of one endpoint of the hosted database.
class SupabaseGeoNamesClient : public GeoNamesClient {
 public:
  static constexpr const char* kSearchProcedure = "search_geonames";
  static constexpr const char* kCoordinatesProcedure = "search_geonames_from_coordinates";
  static constexpr const char* kLiteSearchProcedure = "search_geonames_lite";
  static constexpr const char* kLiteCoordinatesProcedure = "search_geonames_from_coordinates_lite";

  // `configId` names the endpoint in the configuration set; it only prefixes log lines.
  SupabaseGeoNamesClient(std::shared_ptr<SupabaseClient> client, std::string searchProcedure,
                         std::string coordinatesProcedure,
                         std::optional<std::string> configId = std::nullopt);

  // Read-only call (GET) with `search_text` trimmed and in lower case, and `max_results`.
  QCoro::Task<GeoNameList> searchByName(std::string searchText, int maxResults) override;
  // Call of the default form (POST) with `lat`, `lon` and `limit_count`.
  QCoro::Task<GeoNameList> searchByCoordinates(int limit, double latitude,
                                               double longitude) override;

  const std::shared_ptr<SupabaseClient>& client() const { return client_; }
  const std::string& searchProcedure() const { return searchProcedure_; }
  const std::string& coordinatesProcedure() const { return coordinatesProcedure_; }
  const std::optional<std::string>& configId() const { return configId_; }

  // Every row becomes a place, in the order received; one bad row fails the whole answer.
  static GeoNameList decodeRows(const Json& rows);

 private:
  std::string logPrefix() const;

  std::shared_ptr<SupabaseClient> client_;
  std::string searchProcedure_;
  std::string coordinatesProcedure_;
  std::optional<std::string> configId_;
};

// The clients in force before any configuration is known: the makers' own endpoint (build
// settings). Both call the full procedures.
class SelfHostedSupabaseGeoNamesClient final : public SupabaseGeoNamesClient {
 public:
  SelfHostedSupabaseGeoNamesClient();
};

class SelfHostedLiteSupabaseGeoNamesClient final : public SupabaseGeoNamesClient {
 public:
  SelfHostedLiteSupabaseGeoNamesClient();
};

}  // namespace meridale
