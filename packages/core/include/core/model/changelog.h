#pragma once

#include <optional>
#include <string>

#include <records/clock.h>
#include <records/json.h>

namespace meridale {

// One release note. Compared by identity only, so it has no value equality.
class Changelog {
 public:
  // A note dated `date`, or the clock's current time when none is given.
  Changelog(std::string version, std::string body, std::optional<TimePoint> date = std::nullopt,
            const Clock& clock = Clock::system());

  // Strict reader under the class name "Changelog". A missing or null "date" stays absent, so an
  // undated note never passes for one released now.
  static Changelog fromJson(JsonView json);
  // Keys "date" (milliseconds, null when undated), "version", "body".
  Json toJson() const;

  const std::optional<TimePoint>& date() const { return date_; }
  const std::string& version() const { return version_; }
  const std::string& body() const { return body_; }

 private:
  struct Undated {};
  Changelog(Undated, std::optional<TimePoint> date, std::string version, std::string body);

  std::optional<TimePoint> date_;
  std::string version_;
  std::string body_;
};

}  // namespace meridale
