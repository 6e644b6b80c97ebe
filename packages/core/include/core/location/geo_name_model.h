#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "core/location/location_model.h"

namespace meridale {

// A place of the gazetteer, with its own zone.
class GeoNameModel final : public LocationModelKind<GeoNameModel> {
 public:
  static constexpr const char* kType = "geoname";

  struct Fields {
    std::int64_t id = 0;
    std::vector<std::string> alternateNames;
    std::string name;
    std::string countryCode;
    std::optional<std::string> country;
    std::string timezone;
    std::vector<std::string> intermediateNames;
  };

  explicit GeoNameModel(Fields fields, std::optional<double> latitude = std::nullopt,
                        std::optional<double> longitude = std::nullopt,
                        const Clock& clock = Clock::system());

  // Strict reader under the class name "GeoNameModel"; reads search rows too ("type" ignored).
  static std::shared_ptr<const GeoNameModel> fromJson(JsonView json,
                                                      const Clock& clock = Clock::system());
  // The value under `key` when it is a string, else the rows' "cou_name_en"; a value there
  // that is neither a string nor absent fails under `key`.
  static std::optional<std::string> readCountry(JsonView json, const std::string& key);

  std::int64_t id() const { return fields_.id; }
  const std::vector<std::string>& alternateNames() const { return fields_.alternateNames; }
  const std::string& placeName() const { return fields_.name; }
  const std::string& countryCode() const { return fields_.countryCode; }
  const std::optional<std::string>& country() const { return fields_.country; }
  const std::string& timezone() const { return fields_.timezone; }
  const std::vector<std::string>& intermediateNames() const { return fields_.intermediateNames; }
  const Fields& fields() const { return fields_; }

  Json toJson() const override;
  std::string name() const override { return fields_.name; }
  std::optional<std::string> subtitle() const override;
  LocationModelPtr copyWithCoords(std::optional<double> latitude,
                                  std::optional<double> longitude) const override;
  // Throws TimeZoneNotFoundException "Timezone not found for GeoNameModel: id: <id> | <zone>".
  std::shared_ptr<const TimeZoneLocation> getLocation() const override;

  auto props() const {
    return std::make_tuple(std::cref(type()), latitude(), longitude(), fields_.id,
                           std::cref(fields_.name), std::cref(fields_.countryCode),
                           std::cref(fields_.alternateNames), std::cref(fields_.country),
                           std::cref(fields_.timezone), std::cref(fields_.intermediateNames));
  }

 private:
  Fields fields_;
};

}  // namespace meridale
