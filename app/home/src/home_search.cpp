/*
 * Finds the entities and tags that match what the user types. The raw text goes through
 * homeSearchQuery first; the result is then given to searchEntities, a weighted fuzzy search, or
 * to searchTags, a plain substring test. In both, an empty query means no filter and returns the
 * input unchanged.
 */
#include "home/home_search.h"

#include <search/fuzzy_search.h>

#include <array>

#include <core/location/location_model.h>

namespace meridale {

namespace {

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

// The name weighs 100, the place and the zone's abbreviation 90 each, scaled to sum to one.
const std::vector<FuzzyKey>& entityKeys() {
  static const std::vector<FuzzyKey> keys = [] {
    std::vector<FuzzyKey> raw{{QStringLiteral("Name"), 100},
                              {QStringLiteral("abbr"), 90},
                              {QStringLiteral("offset"), 90}};
    double total = 0;
    for (const auto& key : raw) total += key.weight;
    // The weights add up to 280, so they become about 0.357, 0.321 and 0.321.
    for (auto& key : raw) key.weight /= total;
    return raw;
  }();
  return keys;
}

FuzzySearchOptions entityOptions() {
  FuzzySearchOptions options;
  options.threshold = 0.3;
  options.caseSensitive = false;
  options.sortByScore = true;
  return options;
}

}  // namespace

QString homeSearchQuery(const QString& text) {
  return text.trimmed().toLower();
}

std::vector<Entity> searchEntities(const std::vector<Entity>& entities, const QString& query,
                                   TimePoint now) {
  if (query.isEmpty()) return entities;
  static const FuzzySearchOptions options = entityOptions();
  // Each key's text made ready once per entity, not once per key read; the query's masks are
  // worked out once for all of them.
  std::vector<std::array<FuzzyText, 3>> texts;
  texts.reserve(entities.size());
  for (const auto& entity : entities) {
    const auto& location = entity.userLocation();
    FuzzyText place = location ? FuzzyText::fromUtf8(location->name(), options) : FuzzyText();
    FuzzyText abbreviation;
    if (location) {
      // A location whose zone can't be resolved leaves the abbreviation empty; the entity can
      // still be found by name or place.
      if (const auto zone = location->locationOr())
        abbreviation = FuzzyText::fromUtf8(zone->zoneAt(now).abbreviation, options);
    }
    // An entity without a name is searched by its place in the name's slot as well. This copies
    // `place`, so it must come before the move below.
    FuzzyText name = entity.name() ? FuzzyText::fromUtf8(*entity.name(), options) : place;
    // The order must match entityKeys(), since the search picks a text by the key's position and
    // not by its label.
    texts.push_back({std::move(name), std::move(place), std::move(abbreviation)});
  }
  const auto results = fuzzySearchPrepared(
      query, entities.size(), entityKeys(),
      [&](std::size_t item, std::size_t key) -> const FuzzyText& { return texts[item][key]; },
      options);
  std::vector<Entity> found;
  found.reserve(results.size());
  for (const auto& result : results) found.push_back(entities[result.index]);
  return found;
}

// Keeps the tags' order. Case is ignored on both sides, but the query is not trimmed here.
std::vector<std::string> searchTags(const std::vector<std::string>& tags, const QString& query) {
  if (query.isEmpty()) return tags;
  const QString needle = query.toLower();
  std::vector<std::string> found;
  for (const auto& tag : tags) {
    if (qs(tag).toLower().contains(needle)) found.push_back(tag);
  }
  return found;
}

}  // namespace meridale
