#pragma once

#include <optional>

#include <core/model/entity.h>
#include <core/time/local_date_time.h>
#include <core/time/time_zone.h>
#include <records/clock.h>
#include <views/time_controls.h>

namespace meridale {

// What one build of a card shows, from its entity, its store and the current time.
struct CardMoment {
  ZoneLocationPtr zone;
  // The store has a pinned instant, and this card's entity pinned it.
  bool custom = false;
  bool focal = false;
  // The entity's zone differs from the focal entity's.
  bool foreign = true;
  // The pinned instant, else now, seen in the entity's zone.
  ZonedDateTime shown;
  // `shown`'s time of day as a day fraction (whole seconds).
  double shownFraction = 0;
  // The slider's selector: only on the focal card, the pinned time of day as it was stored.
  std::optional<double> selector;
};

// The entity's zone; a stored zone the database no longer has falls back to the device's.
ZoneLocationPtr cardZone(const Entity& entity);

CardMoment cardMoment(const Entity& entity, const TimeControlsStore& store, TimePoint now);

// A wall-clock reading as an instant of the zone, the way the card's slider and its date-time
// picker both resolve one: a reading that happens twice (clocks turned back) is its first
// occurrence; one that never happens (clocks jumped forward) is the instant the jump ends, so
// times that only move forward on the wall clock never move backward as instants.
TimePoint wallClockInstant(const TimeZoneLocation& zone, const LocalDateTime& local);

// The one mapping between a slider's position and a card's wall clock. A position is a day
// fraction of `date`, the card's local date: its wall-clock time is that date's midnight plus the
// fraction of 24 hours in whole seconds (below 0 or past 1 the day before or after), on a day of
// 23 or 25 hours alike; and back, a wall-clock time is its position on that date.
struct CardDay {
  ZoneLocationPtr zone;
  date::local_days date;

  // The day the card shows now: today's date in its zone.
  static CardDay today(ZoneLocationPtr zone, TimePoint now);

  LocalDateTime wallClockAt(double fraction) const;
  ZonedDateTime at(double fraction) const;
  double fractionOf(const LocalDateTime& local) const;
};

// The card's position `fraction` on today's date in the entity's zone.
ZonedDateTime cardTimeAt(const Entity& entity, double fraction, const Clock& clock);

// What the card's slider and picker write: a drag (start, move or end) pins the instant with
// the entity as focal; an end without a value (a reset) returns every card to now.
void pinSliderFraction(TimeControlsStore& store, const Entity& entity,
                       std::optional<double> fraction, const Clock& clock);
// A date and time picked in the header: now in the entity's zone with year, month, day, hour
// and minute replaced (seconds kept), pinned with the entity as focal. A reading the zone's
// clocks pass twice is taken as wallClockInstant takes it, or on its second pass when
// `secondPass`.
void pinPickedTime(TimeControlsStore& store, const Entity& entity, const LocalDateTime& picked,
                   const Clock& clock, bool secondPass = false);
// The picker's starting value: the pinned instant, else now, in the entity's zone.
LocalDateTime pickerInitialTime(const Entity& entity, const TimeControlsStore& store,
                                const Clock& clock);
// Whether that instant is the second pass of its wall-clock reading (the hour after the clocks
// were turned back), so the picker opens on that pass.
bool pickerStartsOnSecondPass(const Entity& entity, const TimeControlsStore& store,
                              const Clock& clock);

}  // namespace meridale
