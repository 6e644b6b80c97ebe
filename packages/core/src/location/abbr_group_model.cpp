/*
 * Models a location that stands for a labelled group of regions, with standard and daylight names
 * and one time zone behind them. fromJson fills a Fields value and hands it to the constructor,
 * which works out the sun's events at once. The offset texts are only carried between JSON and
 * memory; the offset in force comes from the zone that getLocation looks up. Copies go through the
 * constructor too, so a copy with other coordinates gets sun events of its own.
 */
#include "core/location/abbr_group_model.h"

#include "core/time/world_map.h"

namespace meridale {

// The base class keeps the clock by address, so it must outlive the model and its copies.
AbbrGroupModel::AbbrGroupModel(Fields fields, std::optional<double> latitude,
                               std::optional<double> longitude, const Clock& clock)
    : LocationModelKind(kType, latitude, longitude, clock), fields_(std::move(fields)) {
  // Must run in this body, after fields_ is set: with both coordinates given it calls getLocation,
  // which reads fields_.timezone, and a base constructor could not reach this class's override.
  populateSolarEvents();
}

std::shared_ptr<const AbbrGroupModel> AbbrGroupModel::fromJson(JsonView json, const Clock& clock) {
  const JsonReader reader(json, "AbbrGroupModel");
  Fields f;
  f.label = reader.string("label");
  f.fullName = reader.string("fullName");
  f.standardName = reader.string("standardName");
  f.standardAbbr = reader.string("standardAbbr");
  f.daylightName = reader.string("daylightName");
  f.daylightAbbr = reader.string("daylightAbbr");
  f.standardUtcOffset = reader.string("standardUtcOffset");
  f.daylightUtcOffset = reader.string("daylightUtcOffset");
  // Unlike the optional name lists elsewhere, the regions must be there.
  if (const auto regions = reader.raw("regions"); !regions)
    reader.fail("regions", "missing required value");
  else if (regions->is_null())
    reader.fail("regions", "required value is null");
  f.regions = reader.stringList("regions");
  f.shortDescription = reader.string("shortDescription");
  f.detailedDescription = reader.string("detailedDescription");
  f.notes = reader.optString("notes");
  f.timezone = reader.string("timezone");
  const auto latitude = reader.optNumber("latitude");
  const auto longitude = reader.optNumber("longitude");
  return std::make_shared<const AbbrGroupModel>(std::move(f), latitude, longitude, clock);
}

Json AbbrGroupModel::toJson() const {
  const Fields& f = fields_;
  Json json = Json::object();
  json["type"] = type();
  json["latitude"] = jsonOrNull(latitude());
  json["longitude"] = jsonOrNull(longitude());
  json["label"] = f.label;
  json["fullName"] = f.fullName;
  json["standardName"] = f.standardName;
  json["standardAbbr"] = f.standardAbbr;
  json["daylightName"] = f.daylightName;
  json["daylightAbbr"] = f.daylightAbbr;
  json["standardUtcOffset"] = f.standardUtcOffset;
  json["daylightUtcOffset"] = f.daylightUtcOffset;
  json["regions"] = f.regions;
  json["shortDescription"] = f.shortDescription;
  json["detailedDescription"] = f.detailedDescription;
  json["notes"] = jsonOrNull(f.notes);
  json["timezone"] = f.timezone;
  return json;
}

// Both coordinates are replaced, not merged: copyWith(51.5, std::nullopt) drops the old longitude,
// and the copy then has no sun events.
std::shared_ptr<const AbbrGroupModel> AbbrGroupModel::copyWith(
    std::optional<double> latitude, std::optional<double> longitude) const {
  return std::make_shared<const AbbrGroupModel>(fields_, latitude, longitude, clock());
}

LocationModelPtr AbbrGroupModel::copyWithCoords(std::optional<double> latitude,
                                                std::optional<double> longitude) const {
  return copyWith(latitude, longitude);
}

std::shared_ptr<const TimeZoneLocation> AbbrGroupModel::getLocation() const {
  return WorldMap::getLocation(fields_.timezone);
}

}  // namespace meridale
