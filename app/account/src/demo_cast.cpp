/*
 * Builds the person and the place shown in the onboarding demo, in cities whose clocks stand well
 * apart from the user's. The picker measures each listed city's offset against the user's at one
 * instant, leaves out cities whose zone does not resolve, then draws the person from those far
 * ahead and the place from those behind. Where no city is far enough away it takes the furthest
 * one, and with fewer than two usable cities it falls back to a fixed pair. The city and face
 * tables are built on first use and shared by reference afterwards.
 */
#include "account/demo_cast.h"

#include <optional>

#include <core/time/time_zone_location.h>
#include <tazel_logger/tazel_logger.h>

namespace meridale {

namespace {

using CityPtr = std::shared_ptr<const GeoNameModel>;

constexpr const char* kDemoOwner = "onboarding-demo-";

// The country's name comes before its code, and both are plain strings, so a swapped pair would
// compile and show only in the data.
CityPtr city(std::string country, std::string code, std::int64_t id, std::string name,
             std::string zone, double latitude, double longitude,
             std::vector<std::string> intermediateNames = {}) {
  GeoNameModel::Fields fields;
  fields.id = id;
  fields.name = std::move(name);
  fields.countryCode = std::move(code);
  fields.country = std::move(country);
  fields.timezone = std::move(zone);
  fields.intermediateNames = std::move(intermediateNames);
  return std::make_shared<const GeoNameModel>(std::move(fields), latitude, longitude);
}

Privacy demoPrivacy() {
  Privacy privacy;
  privacy.owner = kDemoOwner;
  return privacy;
}

// Takes the first city of the list when none has the zone, so the result is not null as long as
// the list has an entry.
CityPtr firstCityInZone(const std::string& zone) {
  for (const auto& each : onboardingDemoCities()) {
    if (each->timezone() == zone) return each;
  }
  return onboardingDemoCities().front();
}

// `delta` is the city's UTC offset minus the user's: positive means the city's clock is ahead.
struct PoolCity {
  CityPtr city;
  std::chrono::seconds delta;
};

// The extreme delta over `pool` (ties keep the earlier city), skipping `except`.
const PoolCity* extreme(const std::vector<PoolCity>& pool, bool largest,
                        const CityPtr& except = nullptr) {
  // Stays null for an empty pool, or when `except` is the only city in it. The result points into
  // `pool` and is valid only while that vector is unchanged.
  const PoolCity* kept = nullptr;
  for (const auto& each : pool) {
    // Compares pointers, not city data. That works because pool entries share the objects of the
    // static list.
    if (except && each.city == except) continue;
    if (!kept || (largest ? each.delta > kept->delta : each.delta < kept->delta)) kept = &each;
  }
  return kept;
}

}  // namespace

// The order matters: ties between equal deltas go to the earlier city, and the first entry is the
// fallback of firstCityInZone().
const std::vector<CityPtr>& onboardingDemoCities() {
  static const std::vector<CityPtr> cities{
      city("United States", "US", 5856195, "Honolulu", "Pacific/Honolulu", 21.30694, -157.85833,
           {"Hawaii"}),
      city("United States", "US", 5368361, "Los Angeles", "America/Los_Angeles", 34.05223,
           -118.24368, {"California"}),
      city("United States", "US", 5128581, "New York", "America/New_York", 40.71427, -74.00597,
           {"New York"}),
      city("Brazil", "BR", 3451190, "Rio de Janeiro", "America/Sao_Paulo", -22.90278, -43.2075),
      city("United Kingdom", "GB", 2643743, "London", "Europe/London", 51.50853, -0.12574),
      city("Germany", "DE", 2950159, "Berlin", "Europe/Berlin", 52.52437, 13.41053),
      city("Kenya", "KE", 184745, "Nairobi", "Africa/Nairobi", -1.28333, 36.81667),
      city("India", "IN", 1275339, "Mumbai", "Asia/Kolkata", 19.07283, 72.88261, {"Maharashtra"}),
      city("Japan", "JP", 1850147, "Tokyo", "Asia/Tokyo", 35.6895, 139.69171),
      city("Australia", "AU", 2147714, "Sydney", "Australia/Sydney", -33.86785, 151.20732),
  };
  return cities;
}

const std::array<DemoFace, 5>& onboardingDemoFaces() {
  static const std::array<DemoFace, 5> faces{{
      {"assets/demo_face_1.jpg", "Amara Okafor"},
      {"assets/demo_face_2.jpg", "Lukas Brenner"},
      {"assets/demo_face_3.jpg", "Mei Tanaka"},
      {"assets/demo_face_4.jpg", "Diego Alvarez"},
      {"assets/demo_face_5.jpg", "Sofia Lindqvist"},
  }};
  return faces;
}

Entity buildOnboardingDemoPerson(const CityPtr& city, const DemoFace& face) {
  Entity::Fields fields;
  fields.id = "onboarding-demo-person";
  fields.name = face.name;
  fields.colorKey = "peacock";
  fields.iconKey = "face1";
  fields.photoUrl = face.asset;
  fields.userLocation = city;
  fields.photoSource = PhotoSource::custom;
  fields.nameSource = NameSource::custom;
  return Entity(demoPrivacy(), std::move(fields));
}

// Unlike the person, the place gets no name or photo here; both fields keep their defaults.
Entity buildOnboardingDemoPlace(const CityPtr& city) {
  Entity::Fields fields;
  fields.id = "onboarding-demo-place";
  fields.colorKey = "tangerine";
  fields.userLocation = city;
  fields.photoSource = PhotoSource::custom;
  fields.nameSource = NameSource::custom;
  return Entity(demoPrivacy(), std::move(fields));
}

DemoCast pickOnboardingDemoCast(std::chrono::seconds userOffset, RandomSource& random,
                                const Clock& clock, const DemoZoneResolver& resolve) {
  // Read once, so that all offsets belong to the same moment even if a zone changes its clocks
  // during the loop.
  const TimePoint now = clock.now();

  std::vector<PoolCity> pool;
  for (const auto& each : onboardingDemoCities()) {
    std::shared_ptr<const TimeZoneLocation> zone;
    // A given resolver replaces the city's own lookup entirely; there is no second try through
    // tryLocation() when it returns null.
    if (resolve) {
      zone = resolve(*each);
    } else {
      zone = each->tryLocation();
    }
    if (!zone) {
      TazelLogger::warning("Skipping onboarding demo city " + each->placeName() + ": " +
                           each->timezone() + " did not resolve");
      continue;
    }
    // For a user at +1 h, Tokyo at +9 h gives 8 h and New York at -5 h gives -6 h.
    pool.push_back({each, zone->offsetAt(now) - userOffset});
  }

  // Drawn before the pool is checked, so the fixed pair also gets a random face. A scripted source
  // has to answer in this order: face, person, place. Each answer must lie in [0, max), since the
  // index is not checked.
  const DemoFace& face =
      onboardingDemoFaces()[static_cast<std::size_t>(random.nextInt(onboardingDemoFaces().size()))];

  // Person and place need different cities, which takes two. The fixed pair comes straight from
  // the list, so it needs no resolved zone.
  if (pool.size() < 2) {
    TazelLogger::warning("Onboarding demo pool collapsed to " + std::to_string(pool.size()) +
                         " cities; using the fixed pair.");
    return {buildOnboardingDemoPerson(firstCityInZone("Asia/Tokyo"), face),
            buildOnboardingDemoPlace(firstCityInZone("Pacific/Honolulu"))};
  }

  // Both lists point into `pool`, which must not grow from here on.
  std::vector<const PoolCity*> ahead;
  std::vector<const PoolCity*> behind;
  for (const auto& each : pool) {
    // Both limits are inclusive. For a user at UTC, Tokyo at +9 h counts as ahead, while Mumbai at
    // +5:30 is in neither list.
    if (each.delta >= std::chrono::hours(7)) ahead.push_back(&each);
    if (each.delta <= std::chrono::hours(-3)) behind.push_back(&each);
  }

  CityPtr person;
  if (!ahead.empty()) {
    person = ahead[static_cast<std::size_t>(random.nextInt(static_cast<int>(ahead.size())))]->city;
  } else {
    // Reached for a user far to the east: at +9 h, Sydney's +10 h is only 1 h ahead, yet still the
    // largest delta.
    person = extreme(pool, true)->city;
  }
  CityPtr place;
  if (!behind.empty()) {
    place = behind[static_cast<std::size_t>(random.nextInt(static_cast<int>(behind.size())))]->city;
  } else {
    place = extreme(pool, false)->city;
  }
  // The two can meet when every city is behind. For a user at +14 h, Sydney's delta of -4 h is the
  // largest and also within the -3 h limit, so both picks may land on it. With at least two cities
  // in the pool, leaving out the person's city still finds one.
  if (place == person) place = extreme(pool, false, person)->city;

  return {buildOnboardingDemoPerson(person, face), buildOnboardingDemoPlace(place)};
}

}  // namespace meridale
