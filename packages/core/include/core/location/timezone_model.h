/*
 * Represents a place known just by its zone name, with optional coordinates beside it. The zone
 * text serves as the display name and takes part in props() together with the type and
 * coordinates. There are no setters here, so copyWithCoords hands back another model instead of
 * altering this one.
 */
#pragma once

#include <string>
#include <tuple>

#include "core/location/location_model.h"

namespace meridale {

// A bare IANA zone, such as "America/New_York".
class TimezoneModel final : public LocationModelKind<TimezoneModel> {
 public:
  static constexpr const char* kType = "timezone";

  explicit TimezoneModel(std::string timezone, std::optional<double> latitude = std::nullopt,
                         std::optional<double> longitude = std::nullopt,
                         const Clock& clock = Clock::system());

  // Strict reader under the class name "TimezoneModel"; ignores "type".
  static std::shared_ptr<const TimezoneModel> fromJson(JsonView json,
                                                       const Clock& clock = Clock::system());

  const std::string& timezone() const { return timezone_; }

  Json toJson() const override;
  std::string name() const override { return timezone_; }
  std::optional<std::string> subtitle() const override { return std::nullopt; }
  LocationModelPtr copyWithCoords(std::optional<double> latitude,
                                  std::optional<double> longitude) const override;
  std::shared_ptr<const TimeZoneLocation> getLocation() const override;

  // The type and zone are held by reference and the coordinates by value, so the tuple must not
  // outlive the model.
  auto props() const {
    return std::make_tuple(std::cref(type()), latitude(), longitude(), std::cref(timezone_));
  }

 private:
  std::string timezone_;
};

}  // namespace meridale
