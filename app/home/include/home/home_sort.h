#pragma once

#include <vector>

#include <core/model/entity.h>
#include <core/time/time_zone_location.h>
#include <records/clock.h>

namespace meridale {

// The orders of the home list; the sort menu lists them in this order.
enum class SortBy { custom, name, locationName, timeFromMe };

// The entities in display order. Names compare by UTF-16 code units ("Berlin" < "amsterdam" <
// "Århus"): no collation, so the order is the same in every language. timeFromMe puts entities
// at least one full hour behind `myLocation` last; each group ascends by its exact difference.
std::vector<Entity> sortEntities(std::vector<Entity> entities, SortBy sortBy,
                                 const TimeZoneLocation* myLocation, TimePoint now);

}  // namespace meridale
