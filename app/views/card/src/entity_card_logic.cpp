/*
 * Turns the store's pinned time, or the clock's, into what a card shows, and turns slider
 * positions and picked times back into an instant pinned in the store. CardDay maps between a
 * fraction of a local day and a wall-clock time, and wallClockInstant() settles times that a clock
 * change skips or repeats. The entity must have a user location, since its zone is the base of all
 * of this.
 */
#include "card/entity_card_logic.h"

#include <cmath>

#include <core/model/date_time_converter.h>
#include <utils/extensions.h>

namespace meridale {

ZoneLocationPtr cardZone(const Entity& entity) {
  return entity.userLocation()->locationOr();
}

CardMoment cardMoment(const Entity& entity, const TimeControlsStore& store, TimePoint now) {
  CardMoment moment;
  moment.zone = cardZone(entity);
  const std::optional<ZonedDateTime> pinned = store.customDateTime();
  moment.custom = store.isCustom();
  const std::optional<Entity> focalEntity = store.focalEntity();
  moment.focal = moment.custom && focalEntity && *focalEntity == entity;
  const ZoneLocationPtr focalLocation = store.focalLocation();
  // Without a focal location the card counts as foreign. Zones are compared by name, so two with
  // the same offset but different names are foreign to each other.
  moment.foreign = focalLocation == nullptr || moment.zone == nullptr ||
                   focalLocation->name() != moment.zone->name();
  const TimePoint instant = moment.custom && pinned ? pinned->instant : now;
  moment.shown = moment.zone->at(instant);
  moment.shownFraction = toRange(moment.shown.local);
  // Uses the local time stored with the pin, and only for the focal card.
  if (moment.focal && pinned) moment.selector = toRange(pinned->local);
  return moment;
}

TimePoint wallClockInstant(const TimeZoneLocation& zone, const LocalDateTime& local) {
  const LocalTimeResolution resolution = zone.resolve(local);
  // A repeated time gives its first pass here; a caller that wants the second has to choose it
  // itself.
  if (resolution.kind != LocalTimeKind::nonexistent) return resolution.earlier;
  // `earlier` reads the time with the offset after the jump, so it lies before the jump.
  if (const std::optional<TimePoint> jump = zone.nextTransition(resolution.earlier)) {
    // When 02:00 at +1 jumps to 03:00 at +2, 02:30 resolves to 00:30 and 01:30 UTC with the jump
    // at 01:00 between them. The result is the jump, shown as 03:00, and so it is for every
    // skipped time.
    if (*jump <= resolution.later) return *jump;
  }
  return resolution.later;
}

CardDay CardDay::today(ZoneLocationPtr zone, TimePoint now) {
  const date::local_days date = zone->at(now).local.localDays();
  return {std::move(zone), date};
}

// A fraction of 0.5 gives 12:00:00, and 1.0 gives midnight of the next day. Flooring the product
// directly could lose a second when it falls a hair below a whole one.
LocalDateTime CardDay::wallClockAt(double fraction) const {
  using namespace std::chrono;
  // To the millisecond first, so that a position made from whole seconds (a solar event's)
  // gives those seconds back exactly.
  const auto exact = milliseconds(std::llround(fraction * 86'400'000.0));
  return LocalDateTime::fromLocalTime(date + floor<seconds>(exact));
}

ZonedDateTime CardDay::at(double fraction) const {
  return zone->at(wallClockInstant(*zone, wallClockAt(fraction)));
}

double CardDay::fractionOf(const LocalDateTime& local) const {
  using namespace std::chrono;
  // Whole days count too, so times outside the day fall outside 0 to 1: 06:00 on the next day is
  // 1.25, and 18:00 on the day before is -0.25.
  const auto days = duration_cast<seconds>(local.localDays() - date);
  const auto time = floor<seconds>(local.timeOfDay());
  return static_cast<double>((days + time).count()) / 86'400.0;
}

ZonedDateTime cardTimeAt(const Entity& entity, double fraction, const Clock& clock) {
  return CardDay::today(cardZone(entity), clock.now()).at(fraction);
}

void pinSliderFraction(TimeControlsStore& store, const Entity& entity,
                       std::optional<double> fraction, const Clock& clock) {
  // No fraction means no pin: the card goes back to following the clock.
  if (!fraction) {
    store.setCustomDateTime(std::nullopt);
    return;
  }
  store.setCustomDateTime(cardTimeAt(entity, *fraction, clock), entity);
}

void pinPickedTime(TimeControlsStore& store, const Entity& entity, const LocalDateTime& picked,
                   const Clock& clock, bool secondPass) {
  const ZoneLocationPtr zone = cardZone(entity);
  const LocalDateTime now = zone->at(clock.now()).local;
  // Months past their range move the year; the other fields roll over through the calendar.
  int year = picked.year;
  int month = picked.month - 1;
  // Division truncates towards zero, so negative months need their own branch. Month 14 becomes
  // February of the next year; month 0 becomes -1 here, takes one year off and ends as December.
  year += month >= 0 ? month / 12 : -((11 - month) / 12);
  month = ((month % 12) + 12) % 12 + 1;
  const LocalDateTime wanted = LocalDateTime::fromLocalTime(LocalDateTime{
      year, month, picked.day, picked.hour, picked.minute, now.second, now.millisecond}
                                                                .toLocalTime());
  const LocalTimeResolution resolution = zone->resolve(wanted);
  // The second pass counts only when the time really occurs twice; otherwise the flag is ignored
  // and the slider's rule applies.
  const TimePoint instant = secondPass && resolution.kind == LocalTimeKind::ambiguous
                                ? resolution.later
                                : wallClockInstant(*zone, wanted);
  store.setCustomDateTime(zone->at(instant), entity);
}

LocalDateTime pickerInitialTime(const Entity& entity, const TimeControlsStore& store,
                                const Clock& clock) {
  const ZoneLocationPtr zone = cardZone(entity);
  const std::optional<ZonedDateTime> pinned = store.customDateTime();
  return zone->at(pinned ? pinned->instant : clock.now()).local;
}

bool pickerStartsOnSecondPass(const Entity& entity, const TimeControlsStore& store,
                              const Clock& clock) {
  const ZoneLocationPtr zone = cardZone(entity);
  const std::optional<ZonedDateTime> pinned = store.customDateTime();
  const TimePoint instant = pinned ? pinned->instant : clock.now();
  const LocalTimeResolution resolution = zone->resolve(zone->at(instant).local);
  // When 03:00 at +2 falls back to 02:00 at +1, 02:30 occurs at 00:30 and 01:30 UTC; an instant of
  // 01:30 is the second pass, and 00:30 is not.
  return resolution.kind == LocalTimeKind::ambiguous && instant >= resolution.later;
}

}  // namespace meridale
