#include "core/model/abbr_utc_offset.h"

namespace meridale {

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

AbbrUTCOffset AbbrUTCOffset::fromJson(const Json& json) {
  JsonReader reader(json, "AbbrUTCOffset");
  auto abbr = reader.string("abbr");
  auto name = reader.string("name");
  auto utcOffset = reader.string("utcOffset");
  auto offsetMinutes = reader.integer("offsetMinutes");
  return AbbrUTCOffset(std::move(abbr), std::move(name), std::move(utcOffset), offsetMinutes);
}

}  // namespace meridale
