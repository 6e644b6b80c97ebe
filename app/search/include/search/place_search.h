#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>

#include <string>

#include <places/geo_names_client.h>
#include <places/search_source_mode.h>

namespace meridale {

class LocationManager;

// The online place search as the search view uses it: never fails, an empty list instead.
class PlaceSearch {
 public:
  virtual ~PlaceSearch() = default;
  virtual QCoro::Task<GeoNameList> search(std::string text, int limit, SearchSourceMode mode) = 0;
  virtual QCoro::Task<GeoNameList> searchByCoordinates(int limit, double latitude,
                                                       double longitude) = 0;
};

// Through the application's LocationManager; empty lists once it is gone.
class LocationManagerPlaceSearch final : public PlaceSearch {
 public:
  explicit LocationManagerPlaceSearch(LocationManager* manager);
  QCoro::Task<GeoNameList> search(std::string text, int limit, SearchSourceMode mode) override;
  QCoro::Task<GeoNameList> searchByCoordinates(int limit, double latitude,
                                               double longitude) override;

 private:
  QPointer<LocationManager> manager_;
};

// Through whichever LocationManager `current` gives at each search: the program makes a new one
// on every start of its services (after a sign-out too). Empty lists while there is none.
class CurrentLocationManagerPlaceSearch final : public PlaceSearch {
 public:
  explicit CurrentLocationManagerPlaceSearch(
      std::function<std::shared_ptr<LocationManager>()> current);
  QCoro::Task<GeoNameList> search(std::string text, int limit, SearchSourceMode mode) override;
  QCoro::Task<GeoNameList> searchByCoordinates(int limit, double latitude,
                                               double longitude) override;

 private:
  std::function<std::shared_ptr<LocationManager>()> current_;
};

}  // namespace meridale
