/*
 * Works out the numbers and strings that passports and share messages show. calculateGroupInfo
 * turns each member into a point on the day and an offset from the viewer's zone, feeds the
 * offsets to typicalOffsets for the average and median times, and orders the members by local time
 * of day. calculateEventTimes measures the time since and until a daily event, and formatDuration
 * puts such a span into words. The current time comes in through the Clock argument, and nothing
 * is kept between calls.
 */
#include "share/passport_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include <QStringList>

#include <utils/app_date_format.h>
#include <utils/app_number_format.h>
#include <views/time_controls.h>

namespace meridale {

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr std::int64_t kDayMs = 86'400'000;

std::shared_ptr<const TimeZoneLocation> zoneOf(const Entity& entity) {
  return entity.userLocation()->locationOr();
}

// A count of 1 stays singular: 1 gives "1 min", 0 gives "0 mins".
QString plural(std::int64_t count, const char* unit) {
  return QString::number(count) + QLatin1Char(' ') + QLatin1String(unit) +
         (count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

// The pointer leads into points, so it holds good until that vector changes; nullptr means the
// entity is no member.
const SunPoint<double>* GroupInfo::pointOf(const Entity& entity) const {
  for (const auto& [member, point] : points) {
    if (member == entity) return &point;
  }
  return nullptr;
}

QString memberDisplayText(const Entity& entity) {
  if (const auto name = entity.displayName()) return QString::fromStdString(*name);
  return QString::fromStdString(entity.userLocation()->name());
}

// Taken by value because the median needs sorting. Offsets of 0, 1 and 8 hours give an average of
// 3 hours and a median of 1; an even count takes the mean of the middle two. The early return
// keeps the average from dividing by zero.
TypicalOffsets typicalOffsets(std::vector<double> offsets) {
  if (offsets.empty()) return {};
  const double average =
      std::accumulate(offsets.begin(), offsets.end(), 0.0) / static_cast<double>(offsets.size());
  std::sort(offsets.begin(), offsets.end());
  const std::size_t middle = offsets.size() / 2;
  const double median =
      offsets.size() % 2 == 1 ? offsets[middle] : (offsets[middle - 1] + offsets[middle]) / 2.0;
  auto truncated = [](double value) {
    return milliseconds(static_cast<std::int64_t>(std::trunc(value)));
  };
  return {truncated(average), truncated(median)};
}

GroupInfo calculateGroupInfo(const std::vector<Entity>& entities,
                             const std::optional<TimePoint>& shown, const Entity& viewer,
                             const Clock& clock) {
  const TimePoint now = clock.now();
  const TimePoint instant = shown.value_or(now);
  const auto viewerZone = zoneOf(viewer);
  const seconds viewerOffset = viewerZone->offsetAt(now);

  GroupInfo info;
  std::vector<double> offsets;
  info.points.reserve(entities.size() + 1);
  offsets.reserve(entities.size() + 1);
  auto add = [&](const Entity& member) {
    const auto zone = zoneOf(member);
    // Share of the day gone by, in whole seconds: 18:00 is 64,800 / 86,400 = 0.75.
    const double fraction =
        static_cast<double>(duration_cast<seconds>(zone->localAt(instant).timeOfDay()).count()) /
        86'400.0;
    SunPoint<double> point{fraction, memberDisplayText(member), {}};
    const double offset = static_cast<double>(
        duration_cast<milliseconds>(zone->offsetAt(now) - viewerOffset).count());
    // A member seen twice counts once: the later entry overwrites the earlier at the same index,
    // which keeps points and offsets in step.
    for (std::size_t i = 0; i < info.points.size(); ++i) {
      if (info.points[i].first == member) {
        info.points[i].second = std::move(point);
        offsets[i] = offset;
        return;
      }
    }
    info.points.emplace_back(member, std::move(point));
    offsets.push_back(offset);
  };
  for (const Entity& member : entities) add(member);
  // Adding the viewer means the offsets are not empty, even for an empty group.
  add(viewer);

  const TypicalOffsets typical = typicalOffsets(std::move(offsets));
  // For a viewer in Berlin and one member 8 hours ahead the offsets are 8 and 0, so the average
  // moves 12:00 to 16:00.
  info.averageTime = viewerZone->at(instant + typical.average);
  info.medianTime = viewerZone->at(instant + typical.median);

  std::vector<std::size_t> order(info.points.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indices and leaves points in insertion order; members with equal times keep that order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return info.points[a].second.value < info.points[b].second.value;
  });
  info.sortedEntities.reserve(order.size());
  for (std::size_t i : order) info.sortedEntities.push_back(info.points[i].first);
  return info;
}

GroupInfo calculateGroupInfo(const std::vector<Entity>& entities, const TimeControlsStore* store,
                             const Entity& viewer, const Clock& clock) {
  std::optional<TimePoint> shown;
  // No store, or one not on a custom time, leaves shown empty, and the other overload then falls
  // back to now.
  if (store != nullptr && store->isCustom()) {
    if (const auto custom = store->customDateTime()) shown = custom->instant;
  }
  return calculateGroupInfo(entities, shown, viewer, clock);
}

EventTimes calculateEventTimes(const Entity& entity, milliseconds event, const Clock& clock) {
  const LocalDateTime local = zoneOf(entity)->localAt(clock.now());
  const std::int64_t n = duration_cast<seconds>(local.timeOfDay()).count() * 1000;
  // The event's own time of day in whole seconds: the same on every day, also on days when the
  // device's clocks change.
  const std::int64_t e = duration_cast<seconds>(event).count() * 1000;
  const std::int64_t ev = event.count();
  const std::int64_t remaining = kDayMs - n;
  // At 10:00 an event at 06:00 was 4 hours ago and is 20 hours off. At the very second of a
  // whole-second event this test fails, so last is a full day and next is 0.
  if (n > e) return {milliseconds(n - ev), milliseconds(remaining + ev)};
  return {milliseconds(n + kDayMs - ev), milliseconds(ev - n)};
}

QString formatDuration(std::chrono::microseconds duration, const AppNumberFormat& numbers) {
  using std::chrono::days;
  using std::chrono::hours;
  using std::chrono::minutes;
  QString text;
  const std::int64_t s = duration_cast<seconds>(duration).count();
  const std::int64_t m = duration_cast<minutes>(duration).count();
  const std::int64_t h = duration_cast<hours>(duration).count();
  const std::int64_t d = duration_cast<days>(duration).count();
  const std::int64_t rm = m - 60 * h;
  const std::int64_t rh = h - 24 * d;
  // Fractions are dropped, not rounded: 90 seconds read "1 min".
  if (s < 60) {
    text = plural(s, "sec");
  } else if (m < 60) {
    text = plural(m, "min");
  } else if (h < 24) {
    text = plural(h, "hr");
    if (rm > 0) text += QStringLiteral(", ") + plural(rm, "min");
  } else if (d >= 7) {
    // From seven days on the text is a running count with total hours: exactly 7 days give
    // "168:00:00.000000".
    const std::int64_t micros = duration.count() - s * 1'000'000;
    text = QStringLiteral("%1:%2:%3.%4")
               .arg(h)
               .arg(m - 60 * h, 2, 10, QLatin1Char('0'))
               .arg(s - 60 * m, 2, 10, QLatin1Char('0'))
               .arg(micros, 6, 10, QLatin1Char('0'));
  } else {
    text = plural(d, "day");
    if (rh > 0) text += QStringLiteral(", ") + plural(rh, "hr");
    if (rm > 0) text += QStringLiteral(", ") + plural(rm, "min");
  }
  return numbers.digits(text);
}

QString formattedTime(const ZonedDateTime& dateTime, const AppDateFormat& format) {
  return format.time(dateTime);
}

QString formattedDate(const ZonedDateTime& dateTime, const AppDateFormat& format) {
  return format.mediumDate(dateTime);
}

QString constructTagTitle(const std::vector<std::string>& tags) {
  QStringList parts;
  for (const std::string& tag : tags) parts << QLatin1Char('#') + QString::fromStdString(tag);
  return parts.join(QStringLiteral(", "));
}

}  // namespace meridale
