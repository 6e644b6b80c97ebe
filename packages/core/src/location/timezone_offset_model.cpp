/*
 * Models a location that has a fixed UTC offset instead of a zone from the world map. The
 * AbbrUTCOffset supplies the name and abbreviation, the model's own minutes supply the offset, and
 * createLocationFromOffsetModel joins them into a TimeZoneLocation. The constructor needs that
 * location for the sun's events when both coordinates are given, so the members it reads are set
 * in the initialiser list.
 */
#include "core/location/timezone_offset_model.h"

#include <stdexcept>

namespace meridale {

TimezoneOffsetModel::TimezoneOffsetModel(AbbrUTCOffsetPtr utcOffset, std::int64_t offsetMinutes,
                                         std::optional<double> latitude,
                                         std::optional<double> longitude, const Clock& clock)
    : LocationModelKind(kType, latitude, longitude, clock),
      utcOffset_(std::move(utcOffset)),
      offsetMinutes_(offsetMinutes),
      offsetDuration_(offsetMinutes) {
  // Comes before populateSolarEvents, which can reach utcOffset_ through getLocation and would
  // then dereference null.
  if (!utcOffset_) throw std::invalid_argument("TimezoneOffsetModel: utcOffset is required");
  populateSolarEvents();
}

std::shared_ptr<const TimezoneOffsetModel> TimezoneOffsetModel::fromJson(JsonView json,
                                                                         const Clock& clock) {
  const JsonReader reader(json, "TimezoneOffsetModel");
  auto utcOffset = reader.object<AbbrUTCOffset>(
      "utcOffset", [](JsonView value) { return AbbrUTCOffset::fromJson(value); });
  // The range is checked at reading; the constructor takes the minutes as they come.
  const auto offsetMinutes = readOffsetMinutes(reader, "offsetMinutes");
  const auto latitude = reader.optNumber("latitude");
  const auto longitude = reader.optNumber("longitude");
  return std::make_shared<const TimezoneOffsetModel>(
      std::make_shared<const AbbrUTCOffset>(std::move(utcOffset)), offsetMinutes, latitude,
      longitude, clock);
}

Json TimezoneOffsetModel::toJson() const {
  Json json = Json::object();
  json["type"] = type();
  json["latitude"] = jsonOrNull(latitude());
  json["longitude"] = jsonOrNull(longitude());
  json["utcOffset"] = utcOffset_->toJson();
  json["offsetMinutes"] = offsetMinutes_;
  return json;
}

std::optional<std::string> TimezoneOffsetModel::subtitle() const {
  // An abbreviation such as "UTC+3" gets no subtitle, while "IST" with the offset text "UTC+05:30"
  // gives "From UTC+05:30".
  if (utcOffset_->abbr().starts_with("UTC")) return std::nullopt;
  return "From " + utcOffset_->utcOffset();
}

LocationModelPtr TimezoneOffsetModel::copyWithCoords(std::optional<double> latitude,
                                                     std::optional<double> longitude) const {
  return std::make_shared<const TimezoneOffsetModel>(utcOffset_, offsetMinutes_, latitude,
                                                     longitude, clock());
}

std::shared_ptr<const TimeZoneLocation> TimezoneOffsetModel::getLocation() const {
  return createLocationFromOffsetModel(*this);
}

// With 330 minutes the location stays at 5 h 30 min all year, as its offset is fixed.
std::shared_ptr<const TimeZoneLocation> createLocationFromOffsetModel(
    const TimezoneOffsetModel& model) {
  return TimeZoneLocation::fixed(model.utcOffset().name(), model.offsetDuration(),
                                 model.utcOffset().abbr(), false);
}

}  // namespace meridale
