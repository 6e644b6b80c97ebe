#pragma once

#include <QCoro/QCoroTask>

#include <memory>
#include <string>
#include <vector>

#include <core/location/geo_name_model.h>

namespace meridale {

using GeoNameList = std::vector<std::shared_ptr<const GeoNameModel>>;

// A place-search client: by text and by coordinates. Failures propagate to the caller.
class GeoNamesClient {
 public:
  virtual ~GeoNamesClient() = default;
  virtual QCoro::Task<GeoNameList> searchByName(std::string searchText, int maxResults) = 0;
  virtual QCoro::Task<GeoNameList> searchByCoordinates(int limit, double latitude,
                                                       double longitude) = 0;
};

}  // namespace meridale
