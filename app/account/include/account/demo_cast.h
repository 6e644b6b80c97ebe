#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <core/location/geo_name_model.h>
#include <core/model/entity.h>
#include <records/clock.h>
#include <themes/entity_flavors.h>

namespace meridale {

// A portrait of the demo: the picture among the application's assets and a made-up name.
struct DemoFace {
  std::string asset;
  std::string name;
};

// The two made-up entities next to the user's own card on the demo page: a person far ahead of
// the user's zone and a place far behind it. They live only in the page's memory.
struct DemoCast {
  Entity person;
  Entity place;
};

// The ten built-in cities, in their fixed order; built once.
const std::vector<std::shared_ptr<const GeoNameModel>>& onboardingDemoCities();
// The five portraits.
const std::array<DemoFace, 5>& onboardingDemoFaces();

Entity buildOnboardingDemoPerson(const std::shared_ptr<const GeoNameModel>& city,
                                 const DemoFace& face);
Entity buildOnboardingDemoPlace(const std::shared_ptr<const GeoNameModel>& city);

// Resolves a city's zone; nullptr when the zone database does not hold it.
using DemoZoneResolver =
    std::function<std::shared_ptr<const TimeZoneLocation>(const GeoNameModel& city)>;

// Chooses the cast for a user at `userOffset` from UTC. Draws from `random` in a fixed order:
// the face, then the person (only when some city is 7 h or more ahead), then the place (only when
// some city is 3 h or more behind). The deltas are taken at `clock`'s one reading.
DemoCast pickOnboardingDemoCast(std::chrono::seconds userOffset, RandomSource& random,
                                const Clock& clock = Clock::system(),
                                const DemoZoneResolver& resolve = {});

}  // namespace meridale
