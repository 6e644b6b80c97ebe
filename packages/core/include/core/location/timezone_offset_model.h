#pragma once

#include <chrono>
#include <cstdint>
#include <tuple>

#include "core/location/location_model.h"
#include "core/model/abbr_utc_offset.h"

namespace meridale {

// A fixed UTC offset named by an abbreviation. `offsetMinutes`, not the minutes inside
// `utcOffset`, governs the clock.
class TimezoneOffsetModel final : public LocationModelKind<TimezoneOffsetModel> {
 public:
  static constexpr const char* kType = "timezone_offset";

  TimezoneOffsetModel(AbbrUTCOffsetPtr utcOffset, std::int64_t offsetMinutes,
                      std::optional<double> latitude = std::nullopt,
                      std::optional<double> longitude = std::nullopt,
                      const Clock& clock = Clock::system());

  // Strict reader under the class name "TimezoneOffsetModel"; ignores "type".
  static std::shared_ptr<const TimezoneOffsetModel> fromJson(JsonView json,
                                                             const Clock& clock = Clock::system());

  const AbbrUTCOffset& utcOffset() const { return *utcOffset_; }
  const AbbrUTCOffsetPtr& utcOffsetPtr() const { return utcOffset_; }
  std::int64_t offsetMinutes() const { return offsetMinutes_; }
  std::chrono::minutes offsetDuration() const { return offsetDuration_; }

  Json toJson() const override;
  std::string name() const override { return utcOffset_->abbr(); }
  std::optional<std::string> subtitle() const override;
  LocationModelPtr copyWithCoords(std::optional<double> latitude,
                                  std::optional<double> longitude) const override;
  // A one-zone location of its own, not part of the database.
  std::shared_ptr<const TimeZoneLocation> getLocation() const override;

  auto props() const {
    return std::make_tuple(std::cref(type()), latitude(), longitude(), std::cref(*utcOffset_),
                           offsetMinutes_, offsetDuration_.count());
  }

 private:
  AbbrUTCOffsetPtr utcOffset_;
  std::int64_t offsetMinutes_;
  std::chrono::minutes offsetDuration_;
};

// The synthetic location of a fixed-offset model: named after the offset's name, one zone with
// the model's own offset, its abbreviation, no daylight time and no transitions.
std::shared_ptr<const TimeZoneLocation> createLocationFromOffsetModel(
    const TimezoneOffsetModel& model);

}  // namespace meridale
