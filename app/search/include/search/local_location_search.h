#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include <core/location/abbr_group_model.h>
#include <core/location/country_model.h>
#include <core/location/location_model.h>
#include <core/location/timezone_model.h>
#include <core/location/timezone_offset_model.h>

namespace meridale {

// The first stage of the location search: answers from data held in the program, at once on
// every keystroke. Nothing here touches the network or the user's data. UI thread only.

using LocationList = std::vector<LocationModelPtr>;

// Groups, offsets, zones and countries matching the query, most similar first; empty for a
// query that holds a coordinate pair (coordinates are answered only online). An offset query
// is read as an offset, from UTC when it has no letters ("+5:45"), never as coordinates.
LocationList computeImmediateResults(const QString& query);

// Whether the query is an offset, with an abbreviation or without: "UTC+5:30", "gmt-3", "+5:45",
// "IST+5.5", "5:30". Such a query is answered only locally. Place names with hyphens
// ("Baden-Baden") are not offsets.
bool isOffsetQuery(const QString& query);

// The daylight-time groups the query names, in table order.
std::vector<std::shared_ptr<const AbbrGroupModel>> searchAbbrGroups(const QString& query);
// One fixed-offset location per offset the query names ("EST", "cet+1").
std::vector<std::shared_ptr<const TimezoneOffsetModel>> searchForUTCOffset(const QString& query);
// Zones whose id, or an old name of theirs ("Asia/Calcutta"), matches an area/city query such
// as "europe/ber"; empty unless the query holds "/". Best match first, each zone once.
std::vector<std::shared_ptr<const TimezoneModel>> searchForTimezone(const QString& query);
// Countries whose English name starts with the query or whose code is the query, in table
// order, each on its first remaining zone.
std::vector<std::shared_ptr<const CountryModel>> searchForCountries(const QString& query);

// Reorders by descending similarity to the query; equal scores keep their order.
void sortBySimilarity(const QString& query, LocationList& list);
template <typename Model>
void sortBySimilarity(const QString& query, std::vector<std::shared_ptr<const Model>>& list) {
  LocationList generic(list.begin(), list.end());
  sortBySimilarity(query, generic);
  for (std::size_t i = 0; i < list.size(); ++i)
    list[i] = std::static_pointer_cast<const Model>(generic[i]);
}

// The text a location is shown under in a search field; "" for none.
QString getSearchTextForLocation(const LocationModel* location);
inline QString getSearchTextForLocation(const LocationModelPtr& location) {
  return getSearchTextForLocation(location.get());
}

// The Sørensen–Dice coefficient of the two texts' adjacent character pairs, white space
// removed: 1 for equal texts, 0 when either is shorter than two characters.
double diceSimilarity(const QString& first, const QString& second);

// Every name of the loaded database, zones and the links that stand for them, in id order.
// Built on first use and kept for the process.
const std::vector<std::string>& allTzLocations();
// The countries that can be offered: every row of the shared country table whose zone list
// still holds a zone of the loaded database, after the zones the database lacks have been
// removed from the shared lists. Built on first use and kept for the process.
const std::vector<std::shared_ptr<const Country>>& searchableCountries();
// The pruning behind searchableCountries, for any table and any set of known zones.
std::vector<std::shared_ptr<const Country>> pruneCountries(
    const std::vector<Country>& table, const std::function<bool(std::string_view)>& knownZone);

}  // namespace meridale
