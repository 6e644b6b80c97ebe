#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <records/clock.h>
#include <records/json.h>
#include <records/value.h>

#include "core/model/by_value.h"
#include "core/time/time_zone_location.h"

namespace meridale {

enum class ReminderStatus { pending, fired, cancelled };
enum class ReminderKind { notification, alarm };

const EnumCodes<ReminderStatus>& reminderStatusCodes();
const EnumCodes<ReminderKind>& reminderKindCodes();

// The lead times offered to the user. A reminder stores only the minutes, never the member.
class ReminderLeadTime {
 public:
  enum Value {
    exact,
    oneMinute,
    twoMinutes,
    threeMinutes,
    fourMinutes,
    fiveMinutes,
    tenMinutes,
    fifteenMinutes,
    thirtyMinutes,
    oneHour,
  };

  constexpr ReminderLeadTime(Value value) : value_(value) {}  // NOLINT: used like an enum

  static const std::array<ReminderLeadTime, 10>& values();
  // None, and minutes that no member carries (0 among them), give exact.
  static ReminderLeadTime fromMinutes(std::optional<std::int64_t> minutes);

  constexpr Value value() const { return value_; }
  // None for exact.
  std::optional<std::int64_t> minutes() const;

  friend constexpr bool operator==(ReminderLeadTime a, ReminderLeadTime b) {
    return a.value_ == b.value_;
  }

 private:
  Value value_;
};

// One reminder the user set: what, when it is due, when it fires and in which zone it is shown.
// Instants are milliseconds since the epoch (UTC). An immutable value.
class Reminder : public ValueEquality<Reminder> {
 public:
  struct Fields {
    std::string id;
    std::string userId;
    std::optional<std::string> entityId;
    std::string title;
    std::optional<std::string> note;
    std::int64_t targetAtMs = 0;
    std::optional<std::int64_t> leadMinutes;
    // Set by the reminders service to targetAtMs − leadMinutes × 60 000; never recomputed here.
    std::int64_t fireAtMs = 0;
    std::string displayTimeZone;
    ReminderStatus status = ReminderStatus::pending;
    ReminderKind kind = ReminderKind::notification;
    std::optional<Json> recurrence;  // an object, carried as stored
    bool cloudEnabled = true;
    std::vector<std::string> scheduledLocallyBy;
    std::int64_t createdAtMs = 0;
  };

  // Stored as given, without checks.
  explicit Reminder(Fields fields) : fields_(std::move(fields)) {}

  // Strict reader under the class name "Reminder".
  static Reminder fromJson(JsonView json);
  Json toJson() const;

  // Named arguments of copyWith. The five plain ones always replace the old values; a note or
  // lead time given as none keeps the old one unless its clear flag is set.
  struct Changes {
    std::string title;
    std::int64_t targetAtMs = 0;
    std::int64_t fireAtMs = 0;
    std::string displayTimeZone;
    bool cloudEnabled = true;
    std::optional<std::string> note;
    bool clearNote = false;
    std::optional<std::int64_t> leadMinutes;
    bool clearLeadMinutes = false;
  };
  Reminder copyWith(const Changes& changes) const;

  const std::string& id() const { return fields_.id; }
  const std::string& userId() const { return fields_.userId; }
  const std::optional<std::string>& entityId() const { return fields_.entityId; }
  const std::string& title() const { return fields_.title; }
  const std::optional<std::string>& note() const { return fields_.note; }
  std::int64_t targetAtMs() const { return fields_.targetAtMs; }
  std::optional<std::int64_t> leadMinutes() const { return fields_.leadMinutes; }
  std::int64_t fireAtMs() const { return fields_.fireAtMs; }
  const std::string& displayTimeZone() const { return fields_.displayTimeZone; }
  ReminderStatus status() const { return fields_.status; }
  ReminderKind kind() const { return fields_.kind; }
  const std::optional<Json>& recurrence() const { return fields_.recurrence; }
  bool cloudEnabled() const { return fields_.cloudEnabled; }
  const std::vector<std::string>& scheduledLocallyBy() const { return fields_.scheduledLocallyBy; }
  std::int64_t createdAtMs() const { return fields_.createdAtMs; }

  // The instants as time points; throw std::out_of_range beyond ±8.64e15 ms of the epoch.
  TimePoint fireAt() const;
  TimePoint targetAt() const;
  // Pending and firing strictly after the current millisecond.
  bool isUpcoming(const Clock& clock = Clock::system()) const;
  // The zone of displayTimeZone, or the device's location when the database lacks it.
  std::shared_ptr<const TimeZoneLocation> displayLocation() const;
  ReminderLeadTime leadTime() const { return ReminderLeadTime::fromMinutes(fields_.leadMinutes); }

  auto props() const {
    return std::make_tuple(
        std::cref(fields_.id), std::cref(fields_.userId), std::cref(fields_.entityId),
        std::cref(fields_.title), std::cref(fields_.note), fields_.targetAtMs, fields_.leadMinutes,
        fields_.fireAtMs, std::cref(fields_.displayTimeZone), fields_.status, fields_.kind,
        fields_.recurrence ? std::optional<JsonByContent>(JsonByContent(*fields_.recurrence))
                           : std::nullopt,
        fields_.cloudEnabled, std::cref(fields_.scheduledLocallyBy), fields_.createdAtMs);
  }

 private:
  Fields fields_;
};

}  // namespace meridale
