/*
 * Hands the result's zone location to the clock's state each time either pointer changes. They may
 * be set in either order: nothing is passed on until both are there and of the expected types.
 */
#include "search_clock_zone.h"

#include <core/time/world_map.h>

#include "clock_widget_state.h"
#include "search/location_result.h"

namespace meridale {

void SearchClockZone::setResult(QObject* result) {
  if (result == result_) return;
  result_ = result;
  apply();
  emit changed();
}

void SearchClockZone::setClock(QObject* clock) {
  if (clock == clock_) return;
  clock_ = clock;
  apply();
  emit changed();
}

void SearchClockZone::apply() {
  auto* state = qobject_cast<ClockWidgetState*>(clock_.data());
  const auto* tile = qobject_cast<const LocationResult*>(result_.data());
  if (state == nullptr || tile == nullptr) return;
  state->setZoneLocation(tile->model()->locationOr(WorldMap::utc()));
}

}  // namespace meridale
