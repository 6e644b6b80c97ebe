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

// Today's midnight in the entity's zone plus `fraction` of a day, in whole seconds: past either
// end of the slider it lands on the day before or after.
ZonedDateTime cardTimeAt(const Entity& entity, double fraction, const Clock& clock);

// What the card's slider and picker write: a drag (start, move or end) pins the instant with
// the entity as focal; an end without a value (a reset) returns every card to now.
void pinSliderFraction(TimeControlsStore& store, const Entity& entity,
                       std::optional<double> fraction, const Clock& clock);
// A date and time picked in the header: now in the entity's zone with year, month, day, hour
// and minute replaced (seconds kept), pinned with the entity as focal.
void pinPickedTime(TimeControlsStore& store, const Entity& entity, const LocalDateTime& picked,
                   const Clock& clock);
// The picker's starting value: the pinned instant, else now, in the entity's zone.
LocalDateTime pickerInitialTime(const Entity& entity, const TimeControlsStore& store,
                                const Clock& clock);

}  // namespace meridale
