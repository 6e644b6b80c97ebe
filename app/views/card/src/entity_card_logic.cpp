#include "card/entity_card_logic.h"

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
  moment.foreign = focalLocation == nullptr || moment.zone == nullptr ||
                   focalLocation->name() != moment.zone->name();
  const TimePoint instant = moment.custom && pinned ? pinned->instant : now;
  moment.shown = moment.zone->at(instant);
  moment.shownFraction = toRange(moment.shown.local);
  if (moment.focal && pinned) moment.selector = toRange(pinned->local);
  return moment;
}

ZonedDateTime cardTimeAt(const Entity& entity, double fraction, const Clock& clock) {
  return toDateTime(fraction, *cardZone(entity), clock);
}

void pinSliderFraction(TimeControlsStore& store, const Entity& entity,
                       std::optional<double> fraction, const Clock& clock) {
  if (!fraction) {
    store.setCustomDateTime(std::nullopt);
    return;
  }
  store.setCustomDateTime(cardTimeAt(entity, *fraction, clock), entity);
}

void pinPickedTime(TimeControlsStore& store, const Entity& entity, const LocalDateTime& picked,
                   const Clock& clock) {
  const ZoneLocationPtr zone = cardZone(entity);
  const ZonedDateTime now = zone->at(clock.now());
  store.setCustomDateTime(copyWith(now, *zone,
                                   {.year = picked.year,
                                    .month = picked.month,
                                    .day = picked.day,
                                    .hour = picked.hour,
                                    .minute = picked.minute}),
                          entity);
}

LocalDateTime pickerInitialTime(const Entity& entity, const TimeControlsStore& store,
                                const Clock& clock) {
  const ZoneLocationPtr zone = cardZone(entity);
  const std::optional<ZonedDateTime> pinned = store.customDateTime();
  return zone->at(pinned ? pinned->instant : clock.now()).local;
}

}  // namespace meridale
