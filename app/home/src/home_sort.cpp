/*
 * Orders entities for the home list by name, by place or by their time difference from the user.
 * Each sort first computes one key per entity, then sorts positions by those keys and moves the
 * entities into that order. Equal keys keep the order they came in, and the custom order is the
 * input itself.
 */
#include "home/home_sort.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <utility>

#include <core/location/location_model.h>

namespace meridale {

namespace {

QString locationName(const Entity& entity) {
  return entity.userLocation() ? QString::fromStdString(entity.userLocation()->name()) : QString();
}

QString nameOrLocation(const Entity& entity) {
  if (entity.name()) return QString::fromStdString(*entity.name());
  return locationName(entity);
}

// An entity without a location, or with one that can't be resolved, counts as having offset zero.
std::chrono::seconds offsetOf(const Entity& entity, TimePoint now) {
  if (!entity.userLocation()) return std::chrono::seconds{0};
  const auto location = entity.userLocation()->locationOr();
  return location ? location->offsetAt(now) : std::chrono::seconds{0};
}

// Sorts by a key worked out once per entity (500 entities: no key is computed twice).
template <typename Key, typename Less>
std::vector<Entity> sortByKey(std::vector<Entity> entities, const std::vector<Key>& keys,
                              Less less) {
  std::vector<std::size_t> order(entities.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Sorting positions instead of entities keeps `keys` lined up with them; the stable sort keeps
  // ties in their incoming order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return less(keys[a], keys[b]); });
  std::vector<Entity> out;
  out.reserve(entities.size());
  // `order` holds each position once, so no entity is moved from twice.
  for (std::size_t index : order) out.push_back(std::move(entities[index]));
  return out;
}

}  // namespace

std::vector<Entity> sortEntities(std::vector<Entity> entities, SortBy sortBy,
                                 const TimeZoneLocation* myLocation, TimePoint now) {
  const auto byCodeUnits = [](const QString& a, const QString& b) {
    // Compares code units, not by language rules: "Zoe" comes before "adam", and an empty key
    // before both.
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
  };
  switch (sortBy) {
    case SortBy::custom:
      return entities;
    case SortBy::name: {
      std::vector<QString> keys;
      keys.reserve(entities.size());
      for (const auto& entity : entities) keys.push_back(nameOrLocation(entity));
      return sortByKey(std::move(entities), keys, byCodeUnits);
    }
    case SortBy::locationName: {
      std::vector<QString> keys;
      keys.reserve(entities.size());
      for (const auto& entity : entities) keys.push_back(locationName(entity));
      return sortByKey(std::move(entities), keys, byCodeUnits);
    }
    case SortBy::timeFromMe: {
      const auto mine = myLocation ? myLocation->offsetAt(now) : std::chrono::seconds{0};
      // (behind, difference): behind means at least one whole hour behind.
      std::vector<std::pair<bool, std::chrono::seconds>> keys;
      keys.reserve(entities.size());
      for (const auto& entity : entities) {
        const auto difference = offsetOf(entity, now) - mine;
        // The cast drops the fraction towards zero, so 30 minutes behind gives 0 hours and is not
        // "behind". As false sorts before true, differences of +2 h, -6 h, -30 min and -1 h come
        // out as -30 min, +2 h, -6 h, -1 h.
        keys.emplace_back(std::chrono::duration_cast<std::chrono::hours>(difference).count() < 0,
                          difference);
      }
      return sortByKey(std::move(entities), keys, std::less<>());
    }
  }
  return entities;
}

}  // namespace meridale
