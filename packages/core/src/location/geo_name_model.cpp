/*
 * Models a named place with an id, a country, other names and a time zone. fromJson collects the
 * fields, with readCountry choosing between two keys for the country, and the constructor then
 * works out the sun's events. toJson has just one key for the country, so a name taken from
 * "cou_name_en" is stored under "country" and found there at the next reading.
 */
#include "core/location/geo_name_model.h"

#include <algorithm>

#include "core/time/world_map.h"

namespace meridale {

GeoNameModel::GeoNameModel(Fields fields, std::optional<double> latitude,
                           std::optional<double> longitude, const Clock& clock)
    : LocationModelKind(kType, latitude, longitude, clock), fields_(std::move(fields)) {
  populateSolarEvents();
}

// A text under `key` wins; another kind of value there, null or a number included, is passed over
// for "cou_name_en" instead of failing. With neither there is no country, while a "cou_name_en"
// that is not text is an error, reported under `key`.
std::optional<std::string> GeoNameModel::readCountry(JsonView json, const std::string& key) {
  const JsonReader reader(json, "GeoNameModel");
  if (const auto value = reader.raw(key); value && value->is_string()) return value->string();
  const auto english = reader.raw("cou_name_en");
  if (!english || english->is_null()) return std::nullopt;
  if (!english->is_string()) reader.fail(key, JsonReader::kindCause("a string", *english));
  return english->string();
}

std::shared_ptr<const GeoNameModel> GeoNameModel::fromJson(JsonView json, const Clock& clock) {
  const JsonReader reader(json, "GeoNameModel");
  Fields fields;
  fields.id = reader.integer("geoname_id");
  fields.name = reader.string("name");
  fields.country = readCountry(json, "country");
  fields.countryCode = reader.string("country_code");
  const auto latitude = reader.optNumber("latitude");
  const auto longitude = reader.optNumber("longitude");
  fields.timezone = reader.string("timezone");
  fields.intermediateNames = reader.stringList("intermediate_names");
  fields.alternateNames = reader.stringList("alternate_names");
  return std::make_shared<const GeoNameModel>(std::move(fields), latitude, longitude, clock);
}

Json GeoNameModel::toJson() const {
  Json json = Json::object();
  // A record read with the type "city" is written with the type set by the constructor.
  json["type"] = type();
  json["latitude"] = jsonOrNull(latitude());
  json["longitude"] = jsonOrNull(longitude());
  json["geoname_id"] = fields_.id;
  json["alternate_names"] = fields_.alternateNames;
  json["name"] = fields_.name;
  json["country_code"] = fields_.countryCode;
  json["country"] = jsonOrNull(fields_.country);
  json["timezone"] = fields_.timezone;
  json["intermediate_names"] = fields_.intermediateNames;
  return json;
}

std::optional<std::string> GeoNameModel::subtitle() const {
  std::string text = fields_.timezone;
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

LocationModelPtr GeoNameModel::copyWithCoords(std::optional<double> latitude,
                                              std::optional<double> longitude) const {
  return std::make_shared<const GeoNameModel>(fields_, latitude, longitude, clock());
}

// An empty result from findLocation becomes an exception that carries the id as well. Construction
// survives it, since populateSolarEvents catches it; a later location() looks the zone up again.
std::shared_ptr<const TimeZoneLocation> GeoNameModel::getLocation() const {
  if (auto location = WorldMap::findLocation(fields_.timezone)) return location;
  throw TimeZoneNotFoundException(
      fields_.timezone, "Timezone not found for GeoNameModel: id: " + std::to_string(fields_.id) +
                            " | " + fields_.timezone);
}

}  // namespace meridale
