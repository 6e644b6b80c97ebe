/*
 * Models a location given by a country and a time zone name. The Country is held by pointer, so a
 * change of zone reuses it, while a change of coordinates makes a new one. The base class is given
 * no coordinates, so populateSolarEvents leaves the model without sun events.
 */
#include "core/location/country_model.h"

#include <algorithm>
#include <stdexcept>

#include "core/time/world_map.h"

namespace meridale {

CountryModel::CountryModel(std::string timezone, CountryPtr country, const Clock& clock)
    : LocationModelKind(kType, std::nullopt, std::nullopt, clock),
      timezone_(std::move(timezone)),
      country_(std::move(country)) {
  // Tests the member, as the parameter has been moved from by now; toJson and copyWithCoords rely
  // on it not being null.
  if (!country_) throw std::invalid_argument("CountryModel: country is required");
  populateSolarEvents();
}

std::shared_ptr<const CountryModel> CountryModel::fromJson(JsonView json, const Clock& clock) {
  const JsonReader reader(json, "CountryModel");
  auto timezone = reader.string("timezone");
  auto country =
      reader.object<Country>("country", [](JsonView value) { return Country::fromJson(value); });
  return std::make_shared<const CountryModel>(
      std::move(timezone), std::make_shared<const Country>(std::move(country)), clock);
}

Json CountryModel::toJson() const {
  Json json = Json::object();
  json["type"] = type();
  json["timezone"] = timezone_;
  json["country"] = country_->toJson();
  return json;
}

// Gives "Europe/Isle_of_Man" as "Europe/Isle of Man"; only the copy is changed, since getLocation
// looks up timezone_ as it was given.
std::optional<std::string> CountryModel::subtitle() const {
  std::string text = timezone_;
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

LocationModelPtr CountryModel::copyWithCoords(std::optional<double> latitude,
                                              std::optional<double> longitude) const {
  return std::make_shared<const CountryModel>(
      timezone_, std::make_shared<const Country>(country_->copyWith(latitude, longitude)), clock());
}

std::shared_ptr<const CountryModel> CountryModel::copyWith(std::string timezone) const {
  return std::make_shared<const CountryModel>(std::move(timezone), country_, clock());
}

std::shared_ptr<const TimeZoneLocation> CountryModel::getLocation() const {
  return WorldMap::getLocation(timezone_);
}

}  // namespace meridale
