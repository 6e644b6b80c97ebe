/*
 * Checks the plain functions behind the details page, with no store or window: the texts for
 * coordinates, location kinds and tag counts, the reference zones, and the reading of typed
 * coordinates. Most tests walk a table of cases and stream the failing case's input, so a new case
 * is a new row. The expected sentences are English and come from one shared set of texts, while
 * the number format is passed separately, which lets one test mix English words with Arabic
 * digits.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <core/location/abbr_group_model.h>
#include <core/location/country_model.h>
#include <core/location/geo_name_model.h>
#include <core/location/timezone_model.h>
#include <core/location/timezone_offset_model.h>
#include <core/time/world_map.h>
#include <l10n/app_locale.h>
#include <l10n/app_localizations.h>
#include <l10n/locale_lookup.h>
#include <utils/app_number_format.h>

#include "details/coordinate_validator.h"
#include "details/details_facts.h"
#include "details/reference_zones.h"

namespace meridale {
namespace {

// The static is filled on the first call and lives until the program ends, so the reference can be
// handed to any test here.
const AppLocalizations& english() {
  static const AppLocalizations texts = lookupAppLocalizations(AppLocale("en"));
  return texts;
}

TEST(DetailsFactsTest, CoordinatesReadBackInTheirShortestForm) {
  struct Case {
    double value;
    const char* text;
  };
  // The rows pin the edges of the format: a whole number keeps one decimal ("2.0"), a tiny one is
  // written out without an exponent ("0.0000001"), and 0.1 + 0.2 needs all 17 digits because "0.3"
  // would read back as a different double.
  const Case cases[] = {
      {48.8566, "48.8566"},
      {2.3522, "2.3522"},
      {2, "2.0"},
      {-87.623177, "-87.623177"},
      {0, "0.0"},
      {-180, "-180.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-7, "0.0000001"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatCoordinate(c.value), QString::fromLatin1(c.text)) << c.text;
    // Exact equality is meant: the text has to give back the very same double, not a near one.
    EXPECT_EQ(formatCoordinate(c.value).toDouble(), c.value) << c.text;
  }
  EXPECT_EQ(formatCoordinates(48.8566, 2.3522), u"48.8566, 2.3522");
  EXPECT_EQ(coordinatesFieldText(25.2048, 55.2708), u"25.2048, 55.2708");
  // Half a pair counts as no coordinates: a latitude without a longitude gives an empty field, not
  // "25.2048, ".
  EXPECT_EQ(coordinatesFieldText(25.2048, std::nullopt), u"");
  EXPECT_EQ(coordinatesFieldText(std::nullopt, std::nullopt), u"");
}

TEST(DetailsFactsTest, EachLocationKindHasItsLabel) {
  // Both offset rows share the long name, the label and 330 minutes (5 x 60 + 30) and differ in
  // the abbreviation alone. So it is the abbreviation, digits or letters, that decides between
  // "Offset" and "Abbreviation".
  auto offset = [](const char* abbr, const char* label, int minutes) {
    return std::make_shared<TimezoneOffsetModel>(
        std::make_shared<AbbrUTCOffset>(abbr, "India Standard Time", label, minutes), minutes);
  };
  AbbrGroupModel::Fields group;
  group.label = "ET";
  group.timezone = "America/New_York";
  GeoNameModel::Fields place;
  place.name = "Paris";
  place.countryCode = "FR";
  place.timezone = "Europe/Paris";
  // The country's own coordinates (46, 2) and the two null pointers play no part in the label; the
  // model's type is what the row is about.
  auto country =
      std::make_shared<Country>(1, "France", "FR", std::nullopt, 46.0, 2.0, nullptr, nullptr);
  struct Case {
    const char* name;
    LocationModelPtr location;
    const char* label;
  };
  const Case cases[] = {
      {"offset named by digits", offset("UTC+05:30", "UTC+05:30", 330), "Offset"},
      {"offset named by letters", offset("IST", "UTC+05:30", 330), "Abbreviation"},
      {"daylight-time group", std::make_shared<AbbrGroupModel>(group), "Abbreviation"},
      {"place", std::make_shared<GeoNameModel>(place, 48.8566, 2.3522), "City"},
      {"zone", std::make_shared<TimezoneModel>("Europe/Paris"), "Timezone"},
      {"country", std::make_shared<CountryModel>("Europe/Paris", country), "Country"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(locationKindLabel(*c.location, english()), QString::fromLatin1(c.label)) << c.name;
  }
}

TEST(DetailsFactsTest, ZoneNamesAndTagCountsAsShown) {
  EXPECT_EQ(zoneDisplayText("America/Argentina/Buenos_Aires"), u"America/Argentina/Buenos Aires");
  // The number picks the wording and the string is what gets shown: 3 with "٣" gives "٣ tags", and
  // 0 gives "None" without using its string.
  EXPECT_EQ(tagCountText(0, "0", english()), u"None");
  EXPECT_EQ(tagCountText(1, "1", english()), u"1 tag");
  EXPECT_EQ(tagCountText(3, "٣", english()), u"٣ tags");
}

TEST(ReferenceZonesTest, UtcFirstThenEveryOtherZoneInCodeUnitOrder) {
  const QStringList& zones = referenceTimezones();
  ASSERT_GT(zones.size(), 300);
  EXPECT_EQ(zones.front(), u"UTC");
  EXPECT_EQ(zones.count(u"UTC"_qs), 1);
  EXPECT_TRUE(zones.contains(u"America/New_York"_qs));
  // Starts at 2 because UTC at index 0 stands outside the order, so the first pair compared is
  // zones[1] and zones[2]. The strict less-than also rules out duplicates among the sorted names.
  for (qsizetype i = 2; i < zones.size(); ++i) {
    ASSERT_LT(zones[i - 1].toStdString(), zones[i].toStdString()) << i;
  }
  // Capitals sort before lower case ("Etc/GMT+1" before "Etc/GMT-1", "EST" before "Egypt").
  EXPECT_LT(zones.indexOf(u"EST"_qs), zones.indexOf(u"Egypt"_qs));
}

TEST(ReferenceZonesTest, StoredNamesDisplayNamesAndLocations) {
  struct Case {
    const char* stored;
    const char* name;
    const char* display;
  };
  // The last two rows are the fallback: an unknown name and an empty one both become UTC, in name,
  // label and location alike.
  const Case cases[] = {
      {"UTC", "UTC", "UTC"},
      {"Asia/Kolkata", "Asia/Kolkata", "Kolkata"},
      {"America/Argentina/Buenos_Aires", "America/Argentina/Buenos_Aires", "Buenos Aires"},
      {"Mars/Olympus_Mons", "UTC", "UTC"},
      {"", "UTC", "UTC"},
  };
  for (const auto& c : cases) {
    const QString name = referenceName(QString::fromLatin1(c.stored));
    EXPECT_EQ(name, QString::fromLatin1(c.name)) << c.stored;
    EXPECT_EQ(referenceDisplayName(name), QString::fromLatin1(c.display)) << c.stored;
    // Comparing shared pointers compares addresses, so referenceLocation must hand out the world
    // map's own object and not an equal copy.
    EXPECT_EQ(referenceLocation(QString::fromLatin1(c.stored)),
              name == u"UTC" ? WorldMap::utc() : WorldMap::getLocation(c.name))
        << c.stored;
  }
}

TEST(ReferenceZonesTest, MenuSearchMatches) {
  struct Case {
    const char* zone;
    const char* query;
    bool matches;
  };
  // Case and outer blanks don't matter, and a blank query matches, so an empty search box hides
  // nothing. A hyphen is not treated as a separator: "new-york" finds nothing.
  const Case cases[] = {
      {"America/New_York", "new york", true}, {"America/New_York", "NEW_YORK", true},
      {"America/New_York", " york ", true},   {"America/New_York", "", true},
      {"America/New_York", "   ", true},      {"America/New_York", "new-york", false},
      {"Europe/Paris", "york", false},        {"America/Port_of_Spain", "of spain", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchReferenceTimezone(QString::fromLatin1(c.zone), QString::fromLatin1(c.query)),
              c.matches)
        << c.zone << " / '" << c.query << "'";
  }
}

TEST(CoordinateValidatorTest, TextsAreCheckedInOrder) {
  struct Case {
    const char16_t* text;
    std::optional<CoordinateError> error;
  };
  using E = CoordinateError;
  // The order of the checks shows where a text breaks more than one rule: "91, 181" is out of
  // range twice and reports the latitude. The limits themselves are allowed, so "90, -180" passes,
  // and words without a number count as too few numbers, not as an empty field.
  const Case cases[] = {
      {u"", E::locationRequired},         {u"  \t ", E::locationRequired},
      {u"48.85", E::tooFewNumbers},       {u"no numbers here", E::tooFewNumbers},
      {u"1, 2, 3", E::tooManyNumbers},    {u"90, -180", std::nullopt},
      {u"-90, 180", std::nullopt},        {u"90.5, 10", E::latitudeRange},
      {u"10, 180.1", E::longitudeRange},  {u"91, 181", E::latitudeRange},
      {u"48.8566, 2.3522", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validateCoordinates(QString::fromUtf16(c.text)), c.error)
        << QString::fromUtf16(c.text).toStdString();
  }
}

TEST(CoordinateValidatorTest, TheHelpSentencesGiveTheirNumbers) {
  struct Case {
    const char16_t* text;
    double latitude;
    double longitude;
  };
  // Numbers are picked out of running text, so commas, words and degree signs around them do no
  // harm: the Chicago sentence has commas before its first number and still gives one pair.
  const Case cases[] = {
      {u"...latitude of Chicago, IL, USA is 41.881832, and the longitude is -87.623177...",
       41.881832, -87.623177},
      {u"...25.2048° N, 55.2708° E...", 25.2048, 55.2708},
      // A west letter after a minus sign is still west, not east.
      {u"41.88, -87.62 W", 41.88, -87.62},
  };
  for (const auto& c : cases) {
    const auto parsed = parseCoordinates(QString::fromUtf16(c.text));
    // An ASSERT, since the lines below read through the optional and must not run when it is
    // empty.
    ASSERT_TRUE(parsed) << QString::fromUtf16(c.text).toStdString();
    EXPECT_DOUBLE_EQ(parsed->first, c.latitude);
    EXPECT_DOUBLE_EQ(parsed->second, c.longitude);
  }
  // Two readable numbers aren't enough: a pair out of range gives no result either, so a caller
  // never gets a latitude of 90.5.
  EXPECT_FALSE(parseCoordinates(u"90.5, 10"_qs));
}

// The field's placeholder shows what may be typed: the validator takes it as it stands, in
// every locale.
TEST(CoordinateValidatorTest, TheFieldsPlaceholderIsValid) {
  for (const char* locale : {"en", "de", "ja", "ar", "hi"}) {
    const QString hint = lookupAppLocalizations(AppLocale(locale)).entityCoordinatesHint();
    EXPECT_FALSE(hint.isEmpty()) << locale;
    EXPECT_EQ(validateCoordinates(hint), std::nullopt) << locale << ": " << hint.toStdString();
  }
}

TEST(CoordinateValidatorTest, MessagesAsTheFieldShowsThem) {
  const AppNumberFormat latin("en-US", NumberingSystem::latin);
  const AppNumberFormat arabic("ar", NumberingSystem::arabicIndic);
  EXPECT_EQ(coordinateErrorText(CoordinateError::locationRequired, english(), latin),
            u"Please select a location.");
  EXPECT_EQ(coordinateErrorText(CoordinateError::tooFewNumbers, english(), latin),
            u"Less than two numbers found.");
  EXPECT_EQ(coordinateErrorText(CoordinateError::tooManyNumbers, english(), latin),
            u"More than two numbers found.");
  EXPECT_EQ(coordinateErrorText(CoordinateError::latitudeRange, english(), latin),
            u"Latitude must be between -90 and 90.");
  EXPECT_EQ(coordinateErrorText(CoordinateError::longitudeRange, english(), latin),
            u"Longitude must be between -180 and 180.");
  // The words come from the English texts and the digits from the number format. Only the digits
  // of 180 are looked for, which leaves the minus sign and any direction marks around it free.
  const QString native = coordinateErrorText(CoordinateError::longitudeRange, english(), arabic);
  EXPECT_TRUE(native.contains(u"١٨٠")) << native.toStdString();
}

}  // namespace
}  // namespace meridale
