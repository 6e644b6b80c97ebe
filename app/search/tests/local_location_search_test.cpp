/*
 * Checks the local search: which kinds of result a query yields, how they are ranked, and how
 * groups, zones, offsets and countries are matched. Results are often compared as "kind:name"
 * strings made by describe. Several tests read the real zone and country tables, so a change of
 * that data can alter their outcome. The fuzzy matcher is tested by itself at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <core/location/geo_name_model.h>
#include <core/resources/abbr_groups.h>
#include <core/time/world_map.h>
#include <tzdata/zone_database.h>

#include "search/fuzzy_search.h"
#include "search/local_location_search.h"

namespace meridale {
namespace {

// "kind:name" per result, in order.
std::vector<std::string> describe(const LocationList& list) {
  std::vector<std::string> out;
  for (const auto& model : list) out.push_back(model->type() + ":" + model->name());
  return out;
}

bool has(const std::vector<std::string>& list, const std::string& item) {
  return std::ranges::find(list, item) != list.end();
}

// An absent item gets the list's size and so counts as later than the items present.
std::size_t position(const std::vector<std::string>& list, const std::string& item) {
  return static_cast<std::size_t>(std::ranges::find(list, item) - list.begin());
}

std::size_t countOfKind(const LocationList& list, const std::string& type) {
  return static_cast<std::size_t>(
      std::ranges::count_if(list, [&](const auto& m) { return m->type() == type; }));
}

TEST(LocalLocationSearchTest, ImmediateResultsFollowTheQueryShape) {
  struct Case {
    const char* query;
    std::size_t groups, zones;
    std::vector<std::string> present;  // results that must be there
    bool empty = false;
  };
  // groups and zones are exact counts for their kind, while present names only some of the
  // expected results; others may appear beside them.
  const std::vector<Case> cases{
      // Coordinates are answered only online.
      {"40.7, -74.0", 0, 0, {}, true},
      // An abbreviation: its offsets, its groups (ET by its abbreviation, WET/WEST because
      // "Western" holds it), and countries named like it; no zones.
      {"est",
       2,
       0,
       {"timezone_offset:EST", "abbr_group:ET", "abbr_group:WET/WEST", "country:Estonia"}},
      // A word of group names only: nothing at all.
      {"pacific", 0, 0, {}, true},
      // Zone ids are searched only in the area/city form.
      {"europe ber", 0, 0, {}, true},
      {"europe/ber", 0, 1, {"timezone:Europe/Berlin"}},
      {"de", 0, 0, {"country:Denmark", "country:Germany"}},
  };
  for (const Case& c : cases) {
    const LocationList results = computeImmediateResults(QString::fromUtf8(c.query));
    const auto names = describe(results);
    // Names the query in a failure message, as the cases share the same checks.
    SCOPED_TRACE(c.query);
    EXPECT_EQ(results.empty(), c.empty);
    EXPECT_EQ(countOfKind(results, "abbr_group"), c.groups);
    EXPECT_EQ(countOfKind(results, "timezone"), c.zones);
    for (const auto& item : c.present) EXPECT_TRUE(has(names, item)) << item;
  }
}

TEST(LocalLocationSearchTest, RankingPutsTheClosestNameFirst) {
  const auto de = describe(computeImmediateResults("de"));
  // "denmark" contains the letter pair "de" and "germany" does not, so Denmark has to come first
  // although both match.
  EXPECT_LT(position(de, "country:Denmark"), position(de, "country:Germany"));
  // The case of the query does not matter.
  EXPECT_EQ(describe(computeImmediateResults("DE")), de);

  const auto est = describe(computeImmediateResults("est"));
  ASSERT_FALSE(est.empty());
  EXPECT_EQ(est.front(), "timezone_offset:EST");
  // Countries are held to names that begin with "Est", so one that merely contains the letters
  // further in would fail here.
  for (const auto& item : est)
    EXPECT_TRUE(item.starts_with("timezone_offset:") || item.starts_with("abbr_group:") ||
                item.starts_with("country:Est"))
        << item;
}

TEST(LocalLocationSearchTest, EqualScoresKeepTheKindOrder) {
  // Neither text shares a letter pair with the query: every score is 0.
  LocationList list{std::make_shared<TimezoneModel>("Europe/Paris"), abbrGroups().front()};
  sortBySimilarity("zz", list);
  // The tie must leave the input order alone, so the zone stays ahead of the group.
  EXPECT_EQ(describe(list), (std::vector<std::string>{"timezone:Europe/Paris", "abbr_group:ET"}));

  GeoNameModel::Fields near{.name = "Parisville", .countryCode = "US", .timezone = "UTC"};
  GeoNameModel::Fields exact{.name = "Paris", .countryCode = "FR", .timezone = "Europe/Paris"};
  // The exact name is put last on purpose, so it has to overtake the longer one. By the formula
  // tested in DiceSimilarity, "paris" and "parisville" share 4 pairs and score 8 / 13, about 0.62,
  // against 1 for "paris" itself.
  LocationList places{std::make_shared<GeoNameModel>(near), std::make_shared<GeoNameModel>(exact)};
  sortBySimilarity("paris", places);
  EXPECT_EQ(places.front()->name(), "Paris");
}

// The score is twice the number of shared letter pairs over the pairs of both texts, and a text of
// n letters has n - 1 pairs. "night" and "nacht" have 4 each and share only "ht": 2 / 8 = 0.25.
TEST(LocalLocationSearchTest, DiceSimilarity) {
  struct Case {
    const char* a;
    const char* b;
    double score;
  };
  // The edge cases: spaces are ignored, so "fr ance" equals "france"; single letters have no pairs
  // and score 0; repeated pairs match one for one, so "aaaa" with three and "aa" with one give 2 /
  // 4 = 0.5.
  for (const Case& c : std::vector<Case>{{"france", "france", 1},
                                         {"fr ance", "france", 1},
                                         {"a", "b", 0},
                                         {"de", "denmark", 2.0 * 1 / (2 + 7 - 2)},
                                         {"night", "nacht", 2.0 * 1 / (5 + 5 - 2)},
                                         {"aaaa", "aa", 2.0 * 1 / (4 + 2 - 2)}}) {
    EXPECT_DOUBLE_EQ(diceSimilarity(c.a, c.b), c.score) << c.a << " / " << c.b;
  }
}

// Covers the text that a search field starts with for a given location. No location gives an empty
// text, and a zone id loses its underscores but keeps its slashes.
TEST(LocalLocationSearchTest, SearchTextOfEachKind) {
  EXPECT_EQ(getSearchTextForLocation(nullptr), "");
  EXPECT_EQ(
      getSearchTextForLocation(std::make_shared<TimezoneModel>("America/Argentina/Buenos_Aires")),
      "America/Argentina/Buenos Aires");
  EXPECT_EQ(getSearchTextForLocation(abbrGroups().front()), "ET");
  const auto offsets = searchForUTCOffset("IST");
  ASSERT_FALSE(offsets.empty());
  EXPECT_EQ(getSearchTextForLocation(offsets.front()), "IST");
  const auto countries = searchForCountries("fr");
  ASSERT_FALSE(countries.empty());
  EXPECT_EQ(getSearchTextForLocation(countries.front()), "France");
}

// "pyst" is the second part of a label, "EDT" an abbreviation that the label "ET" does not
// contain, and "eastern" a word of the group's name. The case of the query varies as well and must
// not matter.
TEST(LocalLocationSearchTest, GroupsMatchAbbreviationsNamesAndLabelParts) {
  const auto labels = [](const QString& query) {
    std::vector<std::string> out;
    for (const auto& g : searchAbbrGroups(query)) out.push_back(g->label());
    return out;
  };
  EXPECT_TRUE(has(labels("pyst"), "PYT/PYST"));
  EXPECT_TRUE(has(labels("EDT"), "ET"));
  EXPECT_TRUE(has(labels("eastern"), "ET"));
  EXPECT_TRUE(labels("qqq").empty());
}

TEST(LocalLocationSearchTest, ZoneNamesAreTheDatabasesZonesAndLinks) {
  const auto& names = allTzLocations();
  EXPECT_TRUE(std::ranges::is_sorted(names));
  EXPECT_TRUE(has(names, "America/Argentina/Buenos_Aires"));
  EXPECT_TRUE(has(names, "Europe/Berlin"));
  EXPECT_TRUE(has(names, "America/Buenos_Aires"));  // a link
  for (const auto& name : names) EXPECT_TRUE(WorldMap::contains(name)) << name;

  // A link's name finds its zone, and never as a result of its own.
  const auto found = searchForTimezone("america/buenos");
  // Exactly one result is expected: the link and its zone must not both appear for the same place.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.front()->timezone(), "America/Argentina/Buenos_Aires");
  const auto argentina = searchForTimezone("america/argentina/buenos");
  ASSERT_EQ(argentina.size(), 1u);
  EXPECT_EQ(argentina.front()->timezone(), "America/Argentina/Buenos_Aires");
  for (const auto& zone : searchForTimezone("asia/")) {
    // zoneOf leads from a link to its zone, so a name that maps to itself is a zone and not a
    // link.
    EXPECT_EQ(ZoneDatabase::zoneOf(zone->timezone()), zone->timezone());
  }
}

TEST(LocalLocationSearchTest, OffsetQueriesAreNeverCoordinates) {
  for (const char* offset : {"UTC+5:30", "utc-3:30", "gmt+9:30", "+5:45", "IST+5:30", "UTC+5.5",
                             "5:30", "utc 5:30", "UTC\u22123", "-3"}) {
    EXPECT_TRUE(isOffsetQuery(QString::fromUtf8(offset))) << offset;
  }
  // These come close to an offset without being one: signed coordinate pairs with a comma or a
  // space, and names with a hyphen or a slash.
  for (const char* other : {"-33.9, 18.4", "40.7 -74.0", "Baden-Baden", "paris", "europe/ber"})
    EXPECT_FALSE(isOffsetQuery(QString::fromUtf8(other))) << other;
  // An offset without letters is one from UTC; a minus sign reads as a minus.
  const auto nepal = computeImmediateResults("+5:45");
  ASSERT_FALSE(nepal.empty());
  const auto* first = dynamic_cast<const TimezoneOffsetModel*>(nepal.front().get());
  ASSERT_NE(first, nullptr);
  // 5 * 60 + 45 = 345 minutes.
  EXPECT_EQ(first->offsetMinutes(), 345);
  // Its related offsets are Nepal's own, never the +5:30 of India or Sri Lanka.
  std::vector<std::string> abbrs;
  for (const auto& model : nepal) {
    if (const auto* o = dynamic_cast<const TimezoneOffsetModel*>(model.get()))
      abbrs.push_back(o->utcOffset().abbr());
  }
  // NPT has to be among the related offsets, which also shows that the two absences below are not
  // due to an empty list.
  EXPECT_NE(std::ranges::find(abbrs, "NPT"), abbrs.end());
  EXPECT_EQ(std::ranges::find(abbrs, "IST"), abbrs.end());
  EXPECT_EQ(std::ranges::find(abbrs, "SLST"), abbrs.end());
  const auto minus = computeImmediateResults(QString::fromUtf8("utc\u22123:30"));
  ASSERT_FALSE(minus.empty());
  first = dynamic_cast<const TimezoneOffsetModel*>(minus.front().get());
  ASSERT_NE(first, nullptr);
  // The sign covers the minutes too: -(3 * 60 + 30) = -210, not -180 + 30 = -150.
  EXPECT_EQ(first->offsetMinutes(), -210);
  // A coordinate pair is still no local query.
  EXPECT_TRUE(computeImmediateResults("-33.9, 18.4").empty());
}

TEST(LocalLocationSearchTest, CountriesArePrunedToKnownZones) {
  const auto list = [](std::vector<std::string> zones) {
    return Country::ownedList(std::move(zones));
  };
  const std::vector<Country> table{
      Country(1, "Nowhere", "NW", std::nullopt, std::nullopt, std::nullopt,
              list({"Gone/One", "Gone/Two"}), nullptr),
      Country(2, "Partly", "PA", std::nullopt, std::nullopt, std::nullopt,
              list({"Gone/One", "Europe/Paris", "Europe/Berlin"}), nullptr),
  };
  // The predicate decides which zones are known. "Nowhere" loses both of its zones and is left
  // out, while "Partly" loses one of three and is still offered.
  const auto offered =
      pruneCountries(table, [](std::string_view zone) { return WorldMap::contains(zone); });
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered.front()->name(), "Partly");
  // The shared lists themselves are shortened.
  EXPECT_EQ(table[1].timezones(), (Country::StringList{"Europe/Paris", "Europe/Berlin"}));
  EXPECT_TRUE(table[0].timezones().empty());

  // The real table: every zone offered is one the database knows.
  for (const auto& country : searchableCountries()) {
    // A country without zones would have no default to offer, so none may be left after pruning.
    ASSERT_FALSE(country->timezones().empty()) << country->name();
    for (auto zone : country->timezones()) EXPECT_TRUE(WorldMap::contains(zone)) << zone;
  }
  const auto germany = searchForCountries("ger");
  ASSERT_EQ(germany.size(), 1u);
  // A country found by name has no zone chosen yet and reports the first of its list.
  EXPECT_EQ(germany.front()->timezone(),
            std::string(germany.front()->country().timezones().front()));
}

// With a threshold of 0 no error is forgiven. "europe/ber" matches as a prefix, "urope/ber" fails
// because it starts inside a word, and "europe/brl" fails because of one wrong letter. Upper and
// lower case are treated alike.
TEST(FuzzySearchTest, ThresholdZeroKeepsOnlyPrefixesOfTextOrWords) {
  FuzzySearchOptions strict;
  strict.threshold = 0;
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  };
  for (const Case& c : std::vector<Case>{{"Europe/Berlin", "europe/ber", true},
                                         {"Europe/Berlin", "urope/ber", false},
                                         {"Europe/Berlin", "europe/brl", false},
                                         {"Europe/Berlin", "EUROPE/BERLIN", true}}) {
    EXPECT_EQ(bitapSearch(c.text, c.pattern, strict).isMatch, c.match)
        << c.text << " " << c.pattern;
  }
  // A looser threshold forgives a typo.
  FuzzySearchOptions loose;
  loose.threshold = 0.4;
  // "brelin" has two letters of "berlin" swapped, which the strict options above would reject.
  EXPECT_TRUE(bitapSearch("Europe/Berlin", "europe/brelin", loose).isMatch);

  // Tokens: any piece of the pattern at the start of any piece of the text.
  strict.tokenize = true;
  // The slash is not a separator, so the pattern "america/new york" splits into "america/new" and
  // "york". The second item splits into "America/North", "Dakota/New" and "Salem", none of which
  // starts with either piece, so only the first item matches.
  strict.tokenSeparator = QRegularExpression("[_\\s-]");
  const std::vector<QString> items{"America/New_York", "America/North_Dakota/New_Salem",
                                   "Europe/London"};
  // The matcher gets the number of items and a callback for their texts, and its results refer
  // back by index. There is one key, so the callback can ignore its second argument.
  const auto found = fuzzySearch(
      "america/new york", items.size(), {{"name", 1}},
      [&](std::size_t i, std::size_t) { return items[i]; }, strict);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.front().index, 0u);
}

}  // namespace
}  // namespace meridale
