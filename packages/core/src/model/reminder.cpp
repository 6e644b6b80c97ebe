/*
 * Reads, writes and copies reminders, and maps the fixed choice of lead times to minutes. The
 * target and firing times are held separately as epoch milliseconds and become time points only
 * when asked for. The firing time is not derived here from the target and the lead, so whoever
 * changes one must supply the matching others.
 */
#include "core/model/reminder.h"

#include "core/model/date_time_converter.h"
#include "core/time/world_map.h"

namespace meridale {

namespace {

// Indexed by the numeric value of the lead time, so the two orders must agree: index 6 is
// tenMinutes and holds 10. The first entry is empty and stands for exact.
constexpr std::array<std::optional<std::int64_t>, 10> kLeadMinutes = {std::nullopt, 1,  2,  3, 4, 5,
                                                                      10,           15, 30, 60};

}  // namespace

const EnumCodes<ReminderStatus>& reminderStatusCodes() {
  static const EnumCodes<ReminderStatus> codes{{ReminderStatus::pending, "pending"},
                                               {ReminderStatus::fired, "fired"},
                                               {ReminderStatus::cancelled, "cancelled"}};
  return codes;
}

const EnumCodes<ReminderKind>& reminderKindCodes() {
  static const EnumCodes<ReminderKind> codes{{ReminderKind::notification, "notification"},
                                             {ReminderKind::alarm, "alarm"}};
  return codes;
}

const std::array<ReminderLeadTime, 10>& ReminderLeadTime::values() {
  static constexpr std::array<ReminderLeadTime, 10> all = {
      exact,       oneMinute,  twoMinutes,     threeMinutes,  fourMinutes,
      fiveMinutes, tenMinutes, fifteenMinutes, thirtyMinutes, oneHour};
  return all;
}

std::optional<std::int64_t> ReminderLeadTime::minutes() const {
  return kLeadMinutes[static_cast<std::size_t>(value_)];
}

// Searches the table for an equal number of minutes; no value means exact.
ReminderLeadTime ReminderLeadTime::fromMinutes(std::optional<std::int64_t> minutes) {
  if (!minutes) return exact;
  for (const auto lead : values())
    if (lead.minutes() == minutes) return lead;
  // A number outside the table, such as 7 or 0, also becomes exact.
  return exact;
}

Reminder Reminder::fromJson(JsonView json) {
  const JsonReader reader(json, "Reminder");
  Fields fields;
  fields.id = reader.string("id");
  fields.userId = reader.string("userId");
  fields.title = reader.string("title");
  // Only read as an integer here; the range check happens in targetAt, and likewise for fireAtMs
  // in fireAt.
  fields.targetAtMs = reader.integer("targetAtMs");
  fields.fireAtMs = reader.integer("fireAtMs");
  fields.displayTimeZone = reader.string("displayTimeZone");
  fields.createdAtMs = reader.integer("createdAtMs");
  fields.leadMinutes = reader.optInteger("leadMinutes");
  fields.entityId = reader.optString("entityId");
  fields.note = reader.optString("note");
  fields.status =
      reader.optEnumeration("status", reminderStatusCodes()).value_or(ReminderStatus::pending);
  fields.kind =
      reader.optEnumeration("kind", reminderKindCodes()).value_or(ReminderKind::notification);
  // The recurrence is kept as plain JSON and written back by toJson without being interpreted.
  fields.recurrence =
      reader.optObject<Json>("recurrence", [](JsonView value) { return value.toJson(); });
  // A reminder that lacks this flag counts as enabled.
  fields.cloudEnabled = reader.boolean("cloudEnabled", true);
  fields.scheduledLocallyBy = reader.stringList("scheduledLocallyBy");
  return Reminder(std::move(fields));
}

Json Reminder::toJson() const {
  Json json = Json::object();
  json["id"] = fields_.id;
  json["userId"] = fields_.userId;
  json["entityId"] = jsonOrNull(fields_.entityId);
  json["title"] = fields_.title;
  json["note"] = jsonOrNull(fields_.note);
  json["targetAtMs"] = fields_.targetAtMs;
  json["leadMinutes"] = jsonOrNull(fields_.leadMinutes);
  json["fireAtMs"] = fields_.fireAtMs;
  json["displayTimeZone"] = fields_.displayTimeZone;
  json["status"] = reminderStatusCodes().name(fields_.status);
  json["kind"] = reminderKindCodes().name(fields_.kind);
  json["recurrence"] = fields_.recurrence ? *fields_.recurrence : Json(nullptr);
  json["cloudEnabled"] = fields_.cloudEnabled;
  json["scheduledLocallyBy"] = fields_.scheduledLocallyBy;
  json["createdAtMs"] = fields_.createdAtMs;
  return json;
}

// Title, both times, zone and cloud flag are overwritten on every call, so the caller must fill
// them in even when they stay the same. Id, status, kind and the remaining fields carry over.
Reminder Reminder::copyWith(const Changes& changes) const {
  Fields fields = fields_;
  fields.title = changes.title;
  fields.targetAtMs = changes.targetAtMs;
  fields.fireAtMs = changes.fireAtMs;
  fields.displayTimeZone = changes.displayTimeZone;
  fields.cloudEnabled = changes.cloudEnabled;
  // Clearing wins over a new note given at the same time; with neither, the old note stays. The
  // lead below follows the same rule.
  if (changes.clearNote)
    fields.note.reset();
  else if (changes.note)
    fields.note = changes.note;
  if (changes.clearLeadMinutes)
    fields.leadMinutes.reset();
  else if (changes.leadMinutes)
    fields.leadMinutes = changes.leadMinutes;
  return Reminder(std::move(fields));
}

// Throws std::out_of_range when the stored milliseconds lie beyond the converter's limits.
TimePoint Reminder::fireAt() const {
  return DateTimeConverter::deserialize(fields_.fireAtMs);
}

TimePoint Reminder::targetAt() const {
  return DateTimeConverter::deserialize(fields_.targetAtMs);
}

// The comparison is strict, so a reminder due at this very millisecond is no longer upcoming. It
// uses the raw milliseconds and so avoids the range check in fireAt.
bool Reminder::isUpcoming(const Clock& clock) const {
  return fields_.status == ReminderStatus::pending && fields_.fireAtMs > clock.nowMillis();
}

std::shared_ptr<const TimeZoneLocation> Reminder::displayLocation() const {
  try {
    // A null result means the zone was not found and leads to the local zone below, the same as an
    // exception does.
    if (auto location = WorldMap::findLocation(fields_.displayTimeZone)) return location;
  } catch (const std::exception&) {
    // An unreadable database counts as an unknown zone.
  }
  return WorldMap::localLocation();
}

}  // namespace meridale
