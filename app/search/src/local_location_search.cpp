/*
 * Answers a typed query at once from the program's own tables of abbreviation groups, offsets,
 * time zones and countries. computeImmediateResults first decides whether the query is an offset,
 * runs the four searches on the resulting text, joins their lists in a fixed order and sorts them
 * by likeness to the text. For an offset query, the abbreviation's own entries are then moved to
 * the front. The zone and country tables are built on first use and kept, and building the
 * countries also shortens the zone lists they share.
 */
#include "search/local_location_search.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

#include <core/location/geo_name_model.h>
#include <core/resources/abbr_groups.h>
#include <core/resources/abbr_offset_search.h>
#include <core/resources/abbr_utc_offsets.h>
#include <core/resources/countries.h>
#include <core/time/world_map.h>
#include <services_system/coordinates.h>
#include <tzdata/zone_database.h>

#include "search/fuzzy_search.h"

namespace meridale {

namespace {

QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool isCoordinatePair(const QString& query) {
  return extractCoordinates(query).size() >= 2;
}

// What a result is compared with when ranking.
QString comparisonText(const LocationModel& model) {
  if (const auto* group = dynamic_cast<const AbbrGroupModel*>(&model)) return qs(group->label());
  if (const auto* offset = dynamic_cast<const TimezoneOffsetModel*>(&model))
    return qs(offset->utcOffset().abbr());
  if (const auto* place = dynamic_cast<const GeoNameModel*>(&model)) return qs(place->placeName());
  if (const auto* zone = dynamic_cast<const TimezoneModel*>(&model)) return qs(zone->timezone());
  if (const auto* country = dynamic_cast<const CountryModel*>(&model))
    return qs(country->country().name());
  return qs(model.name());
}

const FuzzySearchOptions& zoneSearchOptions() {
  static const FuzzySearchOptions options = [] {
    FuzzySearchOptions o;
    // With a threshold of 0, a token short enough for the bit masks must occur without errors at
    // the expected location of a word. The slash is no separator, so "America/New_York" has the
    // words "America/New" and "York".
    o.threshold = 0.0;
    o.tokenize = true;
    o.tokenSeparator = QRegularExpression(QStringLiteral("[_\\s-]"));
    return o;
  }();
  return options;
}

}  // namespace

const std::vector<std::string>& allTzLocations() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const std::string& name : ZoneDatabase::names()) {
      if (WorldMap::contains(name)) list.push_back(name);
    }
    return list;
  }();
  return names;
}

namespace {

// Every zone id made ready for the fuzzy search once, with the zone it stands for.
struct SearchableZone {
  std::string zone;
  FuzzyText text;
};

const std::vector<SearchableZone>& searchableZones() {
  static const std::vector<SearchableZone> zones = [] {
    std::vector<SearchableZone> list;
    for (const std::string& name : allTzLocations()) {
      // The text keeps the listed name, so an old name can still be found, while the zone is the
      // one it stands for, or the name itself when the database gives none.
      list.push_back(
          {ZoneDatabase::zoneOf(name).value_or(name), FuzzyText(qs(name), zoneSearchOptions())});
    }
    return list;
  }();
  return zones;
}

}  // namespace

const std::vector<std::shared_ptr<const Country>>& searchableCountries() {
  static const std::vector<std::shared_ptr<const Country>> offered =
      pruneCountries(countries(), [](std::string_view zone) { return WorldMap::contains(zone); });
  return offered;
}

std::vector<std::shared_ptr<const Country>> pruneCountries(
    const std::vector<Country>& table, const std::function<bool(std::string_view)>& knownZone) {
  std::vector<std::shared_ptr<const Country>> list;
  for (const Country& country : table) {
    // The shared lists are pruned in place: every later reader of the table sees only the
    // zones this program can show.
    auto& zones = *country.timezonesList();
    std::erase_if(zones, [&](std::string_view zone) { return !knownZone(zone); });
    // A country left without zones is dropped, and searchForCountries relies on this when it takes
    // the first zone.
    if (!zones.empty()) list.push_back(std::make_shared<const Country>(country));
  }
  return list;
}

// An abbreviation must match whole, as must one part of a label split at "/", but any piece of a
// long name is enough. An empty query is contained in every name and so returns all groups.
std::vector<std::shared_ptr<const AbbrGroupModel>> searchAbbrGroups(const QString& query) {
  const QString upper = query.toUpper();
  const QString lower = query.toLower();
  std::vector<std::shared_ptr<const AbbrGroupModel>> found;
  for (const auto& group : abbrGroups()) {
    const auto& f = group->fields();
    const bool hit =
        qs(f.standardAbbr).toUpper() == upper || qs(f.daylightAbbr).toUpper() == upper ||
        qs(f.standardName).toLower().contains(lower) ||
        qs(f.daylightName).toLower().contains(lower) ||
        std::ranges::any_of(qs(f.label).split(u'/'),
                            [&](const QString& part) { return part.toUpper() == upper; });
    if (hit) found.push_back(group);
  }
  return found;
}

std::vector<std::shared_ptr<const TimezoneOffsetModel>> searchForUTCOffset(const QString& query) {
  std::vector<std::shared_ptr<const TimezoneOffsetModel>> found;
  // Kept in a local because the view handed to the search points into it.
  const QByteArray utf8 = query.toUtf8();
  for (const auto& offset : findRelatedAbbrUTCOffsets(std::string_view(utf8.data(), utf8.size())))
    found.push_back(std::make_shared<const TimezoneOffsetModel>(offset, offset->offsetMinutes()));
  return found;
}

std::vector<std::shared_ptr<const TimezoneModel>> searchForTimezone(const QString& query) {
  // Only a query with a slash is taken for a zone id; a bare city name finds nothing here.
  if (!query.contains(u'/')) return {};
  const auto& zones = searchableZones();
  static const std::vector<FuzzyKey> keys{{QStringLiteral("name"), 1}};
  const auto results = fuzzySearchPrepared(
      query, zones.size(), keys,
      [&](std::size_t item, std::size_t) -> const FuzzyText& { return zones[item].text; },
      zoneSearchOptions());
  // An old name ("Asia/Calcutta") gives the zone it stands for; each zone comes once, at the
  // rank of its best name.
  std::vector<std::shared_ptr<const TimezoneModel>> found;
  // The pointers stay valid because the table of zones is never changed once built.
  std::vector<const std::string*> seen;
  for (const FuzzyResult& result : results) {
    const std::string& zone = zones[result.index].zone;
    if (std::ranges::any_of(seen, [&](const std::string* known) { return *known == zone; }))
      continue;
    seen.push_back(&zone);
    found.push_back(std::make_shared<const TimezoneModel>(zone));
  }
  return found;
}

// A name matches by its beginning, a code only as a whole, both in any letter case. An empty query
// begins every name, so it returns every country. The country's first zone stands for it in the
// model.
std::vector<std::shared_ptr<const CountryModel>> searchForCountries(const QString& query) {
  const QString q = query.toLower();
  std::vector<std::shared_ptr<const CountryModel>> found;
  for (const auto& country : searchableCountries()) {
    if (qs(country->name()).toLower().startsWith(q) || qs(country->code()).toLower() == q)
      found.push_back(
          std::make_shared<const CountryModel>(std::string(country->timezones().front()), country));
  }
  return found;
}

// A sign or a colon is required, so "5" is no offset, but digits may still be missing: "UTC+" and
// "5:" count while the user is typing. After a sign, at most two digits stand on each side of the
// colon or point, so "+100" is refused.
bool isOffsetQuery(const QString& query) {
  // Letters of an abbreviation (or none), then a signed or clock-shaped offset and nothing else:
  // "UTC+5:30", "gmt -3", "+5:45", "IST+5.5", "5:30".
  static const QRegularExpression offset(
      QStringLiteral(
          R"(^\s*[a-z]*[ /\\]?\s*(?:[+\-\x{2212}]\s*\d{0,2}(?:[:.]\d{0,2})?|\d{1,2}:\d{0,2})\s*$)"),
      QRegularExpression::CaseInsensitiveOption);
  return offset.match(query).hasMatch();
}

namespace {

// The text an offset query is read as: a minus sign as the hyphen the abbreviation search
// reads, and an offset without letters as one from UTC.
QString offsetSearchText(const QString& query) {
  // Trimmed first, so that a leading space does not hide the letters of an abbreviation. "5:30"
  // becomes "UTC5:30", and a minus sign before 3 gives "UTC-3".
  QString text = query.trimmed();
  text.replace(QChar(0x2212), u'-');
  if (!text.isEmpty() && !text.front().isLetter()) text.prepend(QStringLiteral("UTC"));
  return text;
}

// "IST+5:30" names the IST whose own offset is +5:30 as much as IST shifted by it: the
// abbreviation's own entries at exactly the typed offset come first.
void ownOffsetsFirst(const QString& text, LocationList& list) {
  const QByteArray utf8 = text.toUtf8();
  const auto parsed = AbbrRegexResult::fromString(std::string_view(utf8.data(), utf8.size()));
  // Without a typed offset there is nothing to compare, and the order by similarity stands.
  if (!parsed || !parsed->hasOffset()) return;
  const auto* own =
      abbrUtcOffsets().find(QString::fromStdString(parsed->abbr).toUpper().toStdString());
  if (own == nullptr) return;
  LocationList first;
  for (const auto& entry : *own) {
    // Both sides are in minutes: "IST+5:30" looks for entries of IST at 330.
    if (entry->offsetMinutes() == parsed->offset->count())
      first.push_back(std::make_shared<const TimezoneOffsetModel>(entry, entry->offsetMinutes()));
  }
  if (first.empty()) return;
  // Equal models are taken out before the insertion, or the same entry would be listed twice.
  std::erase_if(list, [&](const LocationModelPtr& model) {
    return std::ranges::any_of(first, [&](const LocationModelPtr& f) { return *f == *model; });
  });
  list.insert(list.begin(), first.begin(), first.end());
}

}  // namespace

LocationList computeImmediateResults(const QString& query) {
  // An offset is an offset even when its hours and minutes read as two numbers.
  const bool offset = isOffsetQuery(query);
  if (!offset && isCoordinatePair(query)) return {};
  const QString text = offset ? offsetSearchText(query) : query;
  const auto countries = searchForCountries(text);
  const auto zones = searchForTimezone(text);
  const auto offsets = searchForUTCOffset(text);
  // A group is offered only for a known abbreviation, never for a word of its name.
  const auto groups = offsets.empty() ? std::vector<std::shared_ptr<const AbbrGroupModel>>{}
                                      : searchAbbrGroups(text);
  LocationList list;
  list.reserve(groups.size() + offsets.size() + zones.size() + countries.size());
  list.insert(list.end(), groups.begin(), groups.end());
  list.insert(list.end(), offsets.begin(), offsets.end());
  list.insert(list.end(), zones.begin(), zones.end());
  list.insert(list.end(), countries.begin(), countries.end());
  // Ranked against the rewritten text, so "+5:30" is compared as "UTC+5:30".
  sortBySimilarity(text, list);
  if (offset) ownOffsetsFirst(text, list);
  return list;
}

// Twice the shared pairs of neighbouring characters over the pairs of both texts, ignoring white
// space. "night" and "nacht" have four pairs each and share only "ht": 2 * 1 / 8 = 0.25. Letter
// case counts, so sortBySimilarity lowers both texts first.
double diceSimilarity(const QString& firstText, const QString& secondText) {
  static const QRegularExpression space(QStringLiteral("\\s+"));
  const QString first = QString(firstText).remove(space);
  const QString second = QString(secondText).remove(space);
  if (first == second) return 1;
  // A single character has no pair, and two different ones would make the divisor below 0.
  if (first.size() < 2 || second.size() < 2) return 0;
  // The keys are views into `first`, which must outlive the map. The counts let each pair be
  // matched only as often as it occurs: "aaaa" against "aa" shares one pair and scores 0.5.
  QHash<QStringView, int> pairs;
  for (qsizetype i = 0; i + 1 < first.size(); ++i) ++pairs[QStringView(first).mid(i, 2)];
  int shared = 0;
  for (qsizetype i = 0; i + 1 < second.size(); ++i) {
    auto found = pairs.find(QStringView(second).mid(i, 2));
    if (found != pairs.end() && found.value() > 0) {
      --found.value();
      ++shared;
    }
  }
  return 2.0 * shared / static_cast<double>(first.size() + second.size() - 2);
}

// Puts the most similar first. Each score is worked out once before the sort, and the list must
// hold no null model, since each one is dereferenced.
void sortBySimilarity(const QString& query, LocationList& list) {
  const QString q = query.toLower();
  std::vector<std::pair<double, LocationModelPtr>> scored;
  scored.reserve(list.size());
  for (auto& model : list)
    scored.emplace_back(diceSimilarity(q, comparisonText(*model).toLower()), model);
  // Stable: equal scores keep their order (groups, offsets, zones, countries; or the server's).
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = 0; i < list.size(); ++i) list[i] = std::move(scored[i].second);
}

QString getSearchTextForLocation(const LocationModel* location) {
  if (location == nullptr) return {};
  // "America/New_York" is shown as "America/New York". Searching for that text still finds the
  // zone, because the zone search splits words at spaces and underscores alike.
  if (const auto* zone = dynamic_cast<const TimezoneModel*>(location))
    return qs(zone->timezone()).replace(u'_', u' ');
  if (const auto* offset = dynamic_cast<const TimezoneOffsetModel*>(location))
    return qs(offset->utcOffset().abbr());
  if (const auto* country = dynamic_cast<const CountryModel*>(location))
    return qs(country->country().name());
  return qs(location->name());
}

}  // namespace meridale
