/*
 * Answers which UTC offset holds at an instant, and which instants a local clock reading can stand
 * for, from a sorted list of transitions and the zones they lead to. The factories go through
 * build(), which checks the lists, and fromZoneFile() then adds the file's closing rule for later
 * times. periodAt() finds the period around an instant, its begin included and its end not.
 * resolve() goes the other way by trying the offsets of nearby periods, and toInstant() picks one
 * of its answers.
 */
#include "core/time/time_zone_location.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include <date/date.h>

#include "time/posix_zone_rule.h"
#include "time/zone_file.h"

namespace meridale {

using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// Far enough out that no offset arithmetic near them overflows.
const date::sys_seconds kEarliest{date::sys_days{date::year{-30000} / 1 / 1}};
// Also marks a period that no transition ends: nextTransition() and resolve() look no further once
// they meet it.
const date::sys_seconds kLatest{date::sys_days{date::year{30000} / 1 / 1}};

date::sys_seconds toSeconds(TimePoint instant) {
  // Rounds down, so 1 ms before a transition stays in the second before it, for times before 1970
  // as well.
  return date::floor<seconds>(instant);
}

TimePoint toTimePoint(date::sys_seconds instant, milliseconds remainder = milliseconds{0}) {
  return TimePoint{instant.time_since_epoch() + remainder};
}

}  // namespace

std::shared_ptr<const TimeZoneLocation> TimeZoneLocation::fixed(std::string name, seconds offset,
                                                                std::string abbreviation,
                                                                bool isDst) {
  return fromTransitions(std::move(name), {}, {},
                         {TimeZone{offset, isDst, std::move(abbreviation)}});
}

std::shared_ptr<const TimeZoneLocation> TimeZoneLocation::fromTransitions(
    std::string name, std::vector<TimePoint> transitionAt, std::vector<std::size_t> transitionZone,
    std::vector<TimeZone> zones) {
  return build(std::move(name), std::move(transitionAt), std::move(transitionZone),
               std::move(zones));
}

std::shared_ptr<const TimeZoneLocation> TimeZoneLocation::fromZoneFile(std::string name,
                                                                       std::string_view data) {
  detail::ZoneFile file = detail::ZoneFile::read(data);
  auto location = build(std::move(name), std::move(file.transitionAt),
                        std::move(file.transitionZone), std::move(file.zones));
  location->fromDatabase_ = true;
  // A rule that cannot be parsed or has no daylight time is dropped, and the zone of the last
  // transition then holds on without end.
  if (auto rule = detail::PosixZoneRule::parse(file.rule); rule && rule->hasDaylightTime())
    location->laterRule_ = std::make_shared<const detail::PosixZoneRule>(std::move(*rule));
  return location;
}

// The lookups index zones_ and transitionZone_ without checks of their own and rely on the ones
// made here. Equal transition times pass as sorted, and the last of them wins in a lookup.
std::shared_ptr<TimeZoneLocation> TimeZoneLocation::build(std::string name,
                                                          std::vector<TimePoint> transitionAt,
                                                          std::vector<std::size_t> transitionZone,
                                                          std::vector<TimeZone> zones) {
  if (zones.empty()) throw std::invalid_argument("TimeZoneLocation: no zones");
  if (transitionAt.size() != transitionZone.size())
    throw std::invalid_argument("TimeZoneLocation: transition lists differ in length");
  if (!std::is_sorted(transitionAt.begin(), transitionAt.end()))
    throw std::invalid_argument("TimeZoneLocation: transitions out of order");
  for (std::size_t index : transitionZone)
    if (index >= zones.size()) throw std::invalid_argument("TimeZoneLocation: no such zone");

  std::shared_ptr<TimeZoneLocation> location(new TimeZoneLocation());
  location->name_ = std::move(name);
  location->transitionAt_.reserve(transitionAt.size());
  for (TimePoint t : transitionAt) location->transitionAt_.push_back(toSeconds(t));
  location->transitionZone_ = std::move(transitionZone);
  location->zones_ = std::move(zones);
  return location;
}

// Replaces the tables in place, so holders of a pointer to this location see the new data without
// fetching it again. The name stays, and the closing rule is shared with the newer object. No lock
// is taken here.
void TimeZoneLocation::adopt(const TimeZoneLocation& newer) const {
  if (&newer == this) return;
  transitionAt_ = newer.transitionAt_;
  transitionZone_ = newer.transitionZone_;
  zones_ = newer.zones_;
  laterRule_ = newer.laterRule_;
}

// Chooses the zone for times before the first transition: the first one that is not daylight time,
// or zone 0 if there is none.
std::size_t TimeZoneLocation::firstZoneIndex() const {
  for (std::size_t i = 0; i < zones_.size(); ++i)
    if (!zones_[i].isDst) return i;
  return 0;
}

TimeZoneLocation::Period TimeZoneLocation::periodAt(date::sys_seconds instant) const {
  // Finds the first transition strictly after the instant, so one at the instant itself already
  // counts as passed.
  const auto after = std::upper_bound(transitionAt_.begin(), transitionAt_.end(), instant);
  if (after == transitionAt_.begin()) {
    return Period{kEarliest, transitionAt_.empty() ? kLatest : transitionAt_.front(),
                  zones_[firstZoneIndex()]};
  }
  const auto index = static_cast<std::size_t>(after - transitionAt_.begin()) - 1;
  // Past the file's last transition its closing rule decides (daylight time after 2037).
  if (after == transitionAt_.end() && laterRule_) {
    Period later = laterRule_->periodAt(instant);
    // The rule knows nothing of the listed transitions, so its period may begin before the last of
    // them.
    later.begin = std::max(later.begin, transitionAt_[index]);
    return later;
  }
  return Period{transitionAt_[index], after == transitionAt_.end() ? kLatest : *after,
                zones_[transitionZone_[index]]};
}

TimeZone TimeZoneLocation::zoneAt(TimePoint instant) const {
  return periodAt(toSeconds(instant)).zone;
}

seconds TimeZoneLocation::offsetAt(TimePoint instant) const {
  const date::sys_seconds at = toSeconds(instant);
  // The zone is read in place: an offset needs no copy of the abbreviation.
  const auto after = std::upper_bound(transitionAt_.begin(), transitionAt_.end(), at);
  // These are the cases of periodAt() in the same order, so a change to one must be made in the
  // other.
  if (after == transitionAt_.begin()) return zones_[firstZoneIndex()].offset;
  if (after == transitionAt_.end() && laterRule_) return periodAt(at).zone.offset;
  return zones_[transitionZone_[static_cast<std::size_t>(after - transitionAt_.begin()) - 1]]
      .offset;
}

LocalDateTime TimeZoneLocation::localAt(TimePoint instant) const {
  return at(instant).local;
}

ZonedDateTime TimeZoneLocation::at(TimePoint instant) const {
  TimeZone zone = zoneAt(instant);
  // The offset is added to the UTC count: with -18000 seconds, 07:00 UTC reads as 02:00.
  const date::local_time<milliseconds> local{instant.time_since_epoch() + zone.offset};
  return ZonedDateTime{instant, LocalDateTime::fromLocalTime(local), std::move(zone)};
}

std::optional<TimePoint> TimeZoneLocation::nextTransition(TimePoint instant) const {
  // Zone records that change nothing a clock shows (a rename of the same rules) are skipped.
  Period period = periodAt(toSeconds(instant));
  // The end of a period is the first instant of the next, so each pass steps one period ahead
  // until the zone differs.
  while (period.end < kLatest) {
    Period next = periodAt(period.end);
    if (!(next.zone == period.zone)) return toTimePoint(next.begin);
    period = std::move(next);
  }
  return std::nullopt;
}

// Tries the reading with the offsets of up to three adjoining periods and keeps the instants that
// fall inside the period whose offset gave them. One such instant makes it unique and more make it
// ambiguous. With none, the boundaries are searched for a gap.
LocalTimeResolution TimeZoneLocation::resolve(const LocalDateTime& local) const {
  const auto localTime = local.toLocalTime();
  const auto wholeSeconds = date::floor<seconds>(localTime);
  // Periods are kept in whole seconds, so the milliseconds are set aside here and added back to
  // each result.
  const milliseconds remainder = localTime - wholeSeconds;
  const seconds reading = wholeSeconds.time_since_epoch();

  // The true instant lies within a day of the reading taken as UTC, so it falls in that
  // instant's period or one of its neighbours.
  const Period current = periodAt(date::sys_seconds{reading});
  // Farther inside its period than any of the zone's offsets reach, the reading is that period's
  // alone: neither neighbour can hold an instant of it. Only among the listed periods, whose
  // offsets the zone holds; the closing rule's periods take the long way.
  if (!laterRule_ || (!transitionAt_.empty() && current.end < transitionAt_.back())) {
    seconds reach{0};
    // With offsets of -18000 and -14400 the reach is 18000 seconds, so a reading five hours or
    // more after the period's begin and over five hours before its end needs no look at the
    // neighbours.
    for (const TimeZone& zone : zones_) reach = std::max(reach, std::chrono::abs(zone.offset));
    const date::sys_seconds candidate{reading - current.zone.offset};
    // The end test is strict because the next period owns its first instant: at a distance of
    // exactly the reach, that period's offset could still land on it.
    if (candidate >= current.begin && candidate < current.end &&
        date::sys_seconds{reading} - current.begin >= reach &&
        current.end - date::sys_seconds{reading} > reach) {
      return {LocalTimeKind::unique, toTimePoint(candidate, remainder),
              toTimePoint(candidate, remainder)};
    }
  }
  // One second before the begin lies in the previous period, and the end itself lies in the next.
  // At the outer limits there is no neighbour to ask.
  std::array<std::optional<Period>, 3> periods{
      current.begin > kEarliest ? std::optional(periodAt(current.begin - seconds{1}))
                                : std::nullopt,
      current, current.end < kLatest ? std::optional(periodAt(current.end)) : std::nullopt};

  std::array<date::sys_seconds, 3> found;
  std::size_t foundCount = 0;
  for (const auto& period : periods) {
    if (!period) continue;
    const date::sys_seconds candidate{reading - period->zone.offset};
    // An instant that is already in the list is not added again, as it would make a unique reading
    // look ambiguous.
    if (candidate >= period->begin && candidate < period->end &&
        std::find(found.begin(), found.begin() + foundCount, candidate) ==
            found.begin() + foundCount)
      found[foundCount++] = candidate;
  }
  // At most three: sorted by hand (std::sort here draws a false bounds warning from GCC 12).
  for (std::size_t i = 1; i < foundCount; ++i)
    for (std::size_t j = i; j > 0 && found[j] < found[j - 1]; --j)
      std::swap(found[j], found[j - 1]);

  if (foundCount == 1)
    return {LocalTimeKind::unique, toTimePoint(found[0], remainder),
            toTimePoint(found[0], remainder)};
  // Clocks going back from -4 h to -5 h at 06:00 UTC show 01:30 twice. The first offset gives
  // 05:30 UTC and the second 06:30 UTC, each inside its own period.
  if (foundCount >= 2)
    return {LocalTimeKind::ambiguous, toTimePoint(found[0], remainder),
            toTimePoint(found[foundCount - 1], remainder)};

  // A gap: the reading falls between the two offsets at a boundary where clocks jumped ahead.
  for (std::size_t i = 0; i + 1 < periods.size(); ++i) {
    if (!periods[i] || !periods[i + 1]) continue;
    const Period& before = *periods[i];
    const Period& after = *periods[i + 1];
    // Take clocks going from -5 h to -4 h at 07:00 UTC and a reading of 02:30. The old offset
    // gives 07:30, after the change, and the new one 06:30, before it, so neither holds. The
    // result has 06:30 as earlier and 07:30 as later.
    const date::sys_seconds withBefore{reading - before.zone.offset};
    const date::sys_seconds withAfter{reading - after.zone.offset};
    if (withBefore >= after.begin && withAfter < after.begin)
      return {LocalTimeKind::nonexistent, toTimePoint(withAfter, remainder),
              toTimePoint(withBefore, remainder)};
  }
  // With neither a match nor a gap, the offset of the period first looked up is used and the
  // result is reported as unique.
  const date::sys_seconds fallback{reading - current.zone.offset};
  return {LocalTimeKind::unique, toTimePoint(fallback, remainder),
          toTimePoint(fallback, remainder)};
}

// The choice matters only for ambiguous and nonexistent readings, since a unique one has the same
// instant in both fields.
TimePoint TimeZoneLocation::toInstant(const LocalDateTime& local, Disambiguation choice) const {
  const LocalTimeResolution resolution = resolve(local);
  switch (choice) {
    case Disambiguation::earlier:
      return resolution.earlier;
    case Disambiguation::later:
      return resolution.later;
    case Disambiguation::compatible:
      break;
  }
  // The compatible choice takes the first of two passes and moves a reading in a gap forward by
  // its length: 02:30 in a one-hour gap becomes 03:30 on the new clock.
  return resolution.kind == LocalTimeKind::nonexistent ? resolution.later : resolution.earlier;
}

}  // namespace meridale
