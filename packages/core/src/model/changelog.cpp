/*
 * Converts release notes to and from JSON, keeping apart notes that carry a date and notes that
 * have none. Two constructors differ only in how they treat a missing date.
 */
#include "core/model/changelog.h"

#include "core/model/date_time_converter.h"

namespace meridale {

// A missing date becomes the clock's current time.
Changelog::Changelog(std::string version, std::string body, std::optional<TimePoint> date,
                     const Clock& clock)
    : date_(date ? *date : clock.now()), version_(std::move(version)), body_(std::move(body)) {}

// Leaves a missing date missing, which fromJson relies on so that parsing does not stamp the
// current time.
Changelog::Changelog(Undated, std::optional<TimePoint> date, std::string version, std::string body)
    : date_(date), version_(std::move(version)), body_(std::move(body)) {}

Changelog Changelog::fromJson(JsonView json) {
  const JsonReader reader(json, "Changelog");
  auto date = DateTimeConverter::read(reader, "date");
  auto version = reader.string("version");
  auto body = reader.string("body");
  return Changelog(Undated{}, date, std::move(version), std::move(body));
}

Json Changelog::toJson() const {
  Json json = Json::object();
  json["date"] = date_ ? Json(DateTimeConverter::serialize(*date_)) : Json(nullptr);
  json["version"] = version_;
  json["body"] = body_;
  return json;
}

}  // namespace meridale
