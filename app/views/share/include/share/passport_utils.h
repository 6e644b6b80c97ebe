#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include <core/model/entity.h>
#include <core/time/time_zone.h>
#include <records/clock.h>
#include <views/sunlight_slider_geometry.h>

namespace meridale {

class AppDateFormat;
class AppNumberFormat;
class TimeControlsStore;

// A group of entities seen together: each member's time of day at the shown instant, the members
// in order of it, and the group's typical local time written in the viewer's zone.
struct GroupInfo {
  // In insertion order; a member is listed once (by value), at its first place.
  std::vector<std::pair<Entity, SunPoint<double>>> points;
  // By ascending day fraction.
  std::vector<Entity> sortedEntities;
  ZonedDateTime averageTime;
  ZonedDateTime medianTime;

  const SunPoint<double>* pointOf(const Entity& entity) const;
};

// The member's name, or its location's name when it has none.
QString memberDisplayText(const Entity& entity);

// The group's typical difference from the viewer: the mean and the median of the members' offsets
// from the viewer in milliseconds (the viewer's own 0 among them, so never empty), each truncated
// toward zero to whole milliseconds.
struct TypicalOffsets {
  std::chrono::milliseconds average{0};
  std::chrono::milliseconds median{0};
  bool operator==(const TypicalOffsets&) const = default;
};
TypicalOffsets typicalOffsets(std::vector<double> offsets);

// `shown` is the pinned instant, none for now. The viewer is appended as the last member unless
// already listed. The offsets between the members are taken now, also while an instant is pinned.
GroupInfo calculateGroupInfo(const std::vector<Entity>& entities,
                             const std::optional<TimePoint>& shown, const Entity& viewer,
                             const Clock& clock = Clock::system());
// Shows the store's pinned instant when it has one; a null store shows now.
GroupInfo calculateGroupInfo(const std::vector<Entity>& entities, const TimeControlsStore* store,
                             const Entity& viewer, const Clock& clock = Clock::system());

// How long ago a daily event (given as its time since local midnight) last happened and how long
// until it next happens, in whole milliseconds; the two always add up to a day.
struct EventTimes {
  std::chrono::milliseconds last{0};
  std::chrono::milliseconds next{0};
  bool operator==(const EventTimes&) const = default;
};
EventTimes calculateEventTimes(const Entity& entity, std::chrono::milliseconds event,
                               const Clock& clock = Clock::system());

// "0 secs", "1 min", "1 hr, 30 mins", "1 day, 1 hr, 1 min"; a week or more as a clock text
// ("168:00:00.000000"); the digits in the number format's own.
QString formatDuration(std::chrono::microseconds duration, const AppNumberFormat& numbers);

QString formattedTime(const ZonedDateTime& dateTime, const AppDateFormat& format);
QString formattedDate(const ZonedDateTime& dateTime, const AppDateFormat& format);

// "#work, #family"; empty for no tags.
QString constructTagTitle(const std::vector<std::string>& tags);

}  // namespace meridale
