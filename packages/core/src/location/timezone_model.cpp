/*
 * Models a location that is just a time zone name, with coordinates if known. The name goes to the
 * world map when location() first needs it, which is already in the constructor if both
 * coordinates are there.
 */
#include "core/location/timezone_model.h"

#include "core/time/world_map.h"

namespace meridale {

TimezoneModel::TimezoneModel(std::string timezone, std::optional<double> latitude,
                             std::optional<double> longitude, const Clock& clock)
    : LocationModelKind(kType, latitude, longitude, clock), timezone_(std::move(timezone)) {
  // Comes after timezone_ is set, because the lookup it may start reads that name.
  populateSolarEvents();
}

std::shared_ptr<const TimezoneModel> TimezoneModel::fromJson(JsonView json, const Clock& clock) {
  const JsonReader reader(json, "TimezoneModel");
  auto timezone = reader.string("timezone");
  const auto latitude = reader.optNumber("latitude");
  const auto longitude = reader.optNumber("longitude");
  return std::make_shared<const TimezoneModel>(std::move(timezone), latitude, longitude, clock);
}

Json TimezoneModel::toJson() const {
  Json json = Json::object();
  json["type"] = type();
  json["latitude"] = jsonOrNull(latitude());
  json["longitude"] = jsonOrNull(longitude());
  json["timezone"] = timezone_;
  return json;
}

// A std::nullopt here clears the coordinate instead of keeping the old one.
LocationModelPtr TimezoneModel::copyWithCoords(std::optional<double> latitude,
                                               std::optional<double> longitude) const {
  return std::make_shared<const TimezoneModel>(timezone_, latitude, longitude, clock());
}

std::shared_ptr<const TimeZoneLocation> TimezoneModel::getLocation() const {
  return WorldMap::getLocation(timezone_);
}

}  // namespace meridale
