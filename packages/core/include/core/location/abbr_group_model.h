/*
 * Holds a daylight-time group as an immutable value: the texts that describe it, plus the one zone
 * its clock runs on. The base class keeps the coordinates, clock and solar results, while the
 * fields here feed props(), from which LocationModelKind derives both equality and hash. A changed
 * group is built as a new model through the copy methods.
 */
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/location/location_model.h"

namespace meridale {

// A daylight-time group such as "ET" or "CET/CEST", whose clock follows a representative zone.
class AbbrGroupModel final : public LocationModelKind<AbbrGroupModel> {
 public:
  static constexpr const char* kType = "abbr_group";

  struct Fields {
    std::string label;
    std::string fullName;
    std::string standardName;
    std::string standardAbbr;
    std::string daylightName;
    std::string daylightAbbr;
    // Both offsets are text, so equality compares their spelling: "+1" and "+01:00" would make two
    // groups differ.
    std::string standardUtcOffset;
    std::string daylightUtcOffset;
    // Order counts in equality, as the vectors are compared element by element.
    std::vector<std::string> regions;
    std::string shortDescription;
    std::string detailedDescription;
    std::optional<std::string> notes;
    std::string timezone;
  };

  // The base keeps a pointer to `clock`, so a temporary passed here would dangle.
  explicit AbbrGroupModel(Fields fields, std::optional<double> latitude = std::nullopt,
                          std::optional<double> longitude = std::nullopt,
                          const Clock& clock = Clock::system());

  // Strict reader under the class name "AbbrGroupModel"; ignores "type".
  static std::shared_ptr<const AbbrGroupModel> fromJson(JsonView json,
                                                        const Clock& clock = Clock::system());

  const Fields& fields() const { return fields_; }
  const std::string& label() const { return fields_.label; }
  const std::string& fullName() const { return fields_.fullName; }
  const std::string& timezone() const { return fields_.timezone; }

  Json toJson() const override;
  std::string name() const override { return fields_.label; }
  std::optional<std::string> subtitle() const override { return fields_.fullName; }
  // All thirteen fields kept, coordinates as given.
  std::shared_ptr<const AbbrGroupModel> copyWith(std::optional<double> latitude,
                                                 std::optional<double> longitude) const;
  LocationModelPtr copyWithCoords(std::optional<double> latitude,
                                  std::optional<double> longitude) const override;
  std::shared_ptr<const TimeZoneLocation> getLocation() const override;

  // The tuple refers into this model and must not outlive it. A new field has to be added here
  // too, or groups differing only in it would compare equal.
  auto props() const {
    const Fields& f = fields_;
    return std::make_tuple(
        std::cref(type()), latitude(), longitude(), std::cref(f.label), std::cref(f.fullName),
        std::cref(f.standardName), std::cref(f.standardAbbr), std::cref(f.daylightName),
        std::cref(f.daylightAbbr), std::cref(f.standardUtcOffset), std::cref(f.daylightUtcOffset),
        std::cref(f.regions), std::cref(f.shortDescription), std::cref(f.detailedDescription),
        std::cref(f.notes), std::cref(f.timezone));
  }

 private:
  Fields fields_;
};

}  // namespace meridale
