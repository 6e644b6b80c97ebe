/*
 * Holds an abbreviation with its name and UTC offset, the offset both as text and as minutes, and
 * converts it to and from JSON. readOffsetMinutes guards the minutes for this type and for
 * TimezoneOffsetModel.
 */
#include "core/model/abbr_utc_offset.h"

namespace meridale {

std::int64_t readOffsetMinutes(const JsonReader& reader, std::string_view key) {
  const std::int64_t minutes = reader.integer(key);
  // Both limits are allowed: at 18 h, 1080 minutes pass and 1081 or -1081 fail.
  if (minutes < -kMaxOffsetMinutes || minutes > kMaxOffsetMinutes)
    reader.fail(key, "offset of " + std::to_string(minutes) +
                         " minutes is beyond the ±18 h a UTC offset can be");
  return minutes;
}

// The count and the duration are made from the same minutes; toJson writes only the count.
AbbrUTCOffset::AbbrUTCOffset(std::string abbr, std::string name, std::string utcOffset,
                             std::int64_t offsetMinutes)
    : abbr_(std::move(abbr)),
      name_(std::move(name)),
      utcOffset_(std::move(utcOffset)),
      offsetMinutes_(offsetMinutes),
      offset_(offsetMinutes) {}

Json AbbrUTCOffset::toJson() const {
  Json json = Json::object();
  json["abbr"] = abbr_;
  json["name"] = name_;
  json["utcOffset"] = utcOffset_;
  json["offsetMinutes"] = offsetMinutes_;
  return json;
}

AbbrUTCOffset AbbrUTCOffset::fromJson(JsonView json) {
  JsonReader reader(json, "AbbrUTCOffset");
  auto abbr = reader.string("abbr");
  auto name = reader.string("name");
  auto utcOffset = reader.string("utcOffset");
  auto offsetMinutes = readOffsetMinutes(reader, "offsetMinutes");
  return AbbrUTCOffset(std::move(abbr), std::move(name), std::move(utcOffset), offsetMinutes);
}

}  // namespace meridale
