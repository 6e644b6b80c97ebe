#pragma once

#include <memory>
#include <string>
#include <tuple>

#include "core/location/location_model.h"
#include "core/model/country.h"

namespace meridale {

using CountryPtr = std::shared_ptr<const Country>;

// One zone of a country. Has no coordinates of its own, so never solar events.
class CountryModel final : public LocationModelKind<CountryModel> {
 public:
  static constexpr const char* kType = "country";

  CountryModel(std::string timezone, CountryPtr country, const Clock& clock = Clock::system());

  // Strict reader under the class name "CountryModel"; coordinate keys are ignored.
  static std::shared_ptr<const CountryModel> fromJson(JsonView json,
                                                      const Clock& clock = Clock::system());

  const std::string& timezone() const { return timezone_; }
  const Country& country() const { return *country_; }
  const CountryPtr& countryPtr() const { return country_; }

  Json toJson() const override;
  std::string name() const override { return country_->name(); }
  std::optional<std::string> subtitle() const override;
  // The coordinates go into a copy of the country (an absent one keeps the country's).
  LocationModelPtr copyWithCoords(std::optional<double> latitude,
                                  std::optional<double> longitude) const override;
  // The same country with another of its zones.
  std::shared_ptr<const CountryModel> copyWith(std::string timezone) const;
  std::shared_ptr<const TimeZoneLocation> getLocation() const override;

  auto props() const {
    return std::make_tuple(std::cref(type()), latitude(), longitude(), std::cref(timezone_),
                           std::cref(*country_));
  }

 private:
  std::string timezone_;
  CountryPtr country_;
};

}  // namespace meridale
