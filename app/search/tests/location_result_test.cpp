/*
 * Checks what a LocationResult shows for several kinds of location model: its text lines and chip,
 * the folding of a country's zone list, and its clock. Small builders make the models and wrap
 * each in a tile that shares one set of English texts and one number format. The clock test passes
 * in a fixed instant, so the expected times don't depend on when it runs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <core/location/geo_name_model.h>
#include <core/location/timezone_model.h>
#include <core/resources/abbr_groups.h>
#include <l10n/app_localizations.h>
#include <l10n/locale_lookup.h>
#include <utils/app_date_format.h>
#include <utils/app_number_format.h>

#include "search/local_location_search.h"
#include "search/location_result.h"

namespace meridale {
namespace {

// Built on the first call and kept until the program ends, so a tile may hold on to the reference
// for as long as it lives.
const AppLocalizations& english() {
  static const AppLocalizations texts = lookupAppLocalizations(AppLocale("en"));
  return texts;
}
const AppNumberFormat& numbers() {
  static const AppNumberFormat format = AppNumberFormat::forLocale(AppLocale("en"), nullptr);
  return format;
}

std::unique_ptr<LocationResult> tile(LocationModelPtr model) {
  return std::make_unique<LocationResult>(std::move(model), english(), numbers());
}

// Each place gets the zone Europe/Berlin whatever its country, so the cases below expect the same
// third line even for Lyon and Singapore.
LocationModelPtr place(std::string name, std::optional<std::string> country,
                       std::vector<std::string> intermediate, std::string code = "DE") {
  return std::make_shared<GeoNameModel>(GeoNameModel::Fields{.name = std::move(name),
                                                             .countryCode = std::move(code),
                                                             .country = std::move(country),
                                                             .timezone = "Europe/Berlin",
                                                             .intermediateNames = intermediate});
}

// The first zone becomes the model's own zone. An empty list has no front() to read, so UTC stands
// in for it while the country itself keeps no zones.
LocationModelPtr countryWith(std::vector<std::string> zones) {
  auto country = std::make_shared<const Country>(7, "Testland", "TL",
                                                 Country::continentFromJson("EU"), std::nullopt,
                                                 std::nullopt, Country::ownedList(zones), nullptr);
  return std::make_shared<CountryModel>(zones.empty() ? "UTC" : zones.front(), country);
}

TEST(LocationResultTest, TextsByKind) {
  struct Case {
    LocationModelPtr model;
    QString title, subtitle, thirdLine, chip;
  };
  const auto group =
      std::ranges::find_if(abbrGroups(), [](const auto& g) { return g->label() == "PYT/PYST"; });
  ASSERT_NE(group, abbrGroups().end());
  // A place's subtitle joins the intermediate names and then the country with commas. The country
  // is left out when it repeats the title, as for Singapore, and the code takes its place when
  // there is none, as for XK.
  const std::vector<Case> cases{
      {std::make_shared<TimezoneModel>("America/New_York"), "America/New York", "Timezone", "", ""},
      {searchForUTCOffset("EST").front(), "EST", "Eastern Standard Time (North America)", "",
       "UTC Offset"},
      {place("Munich", "Germany", {"Bavaria", "Upper Bavaria"}), "Munich",
       "Bavaria, Upper Bavaria, Germany", "Europe/Berlin", "Solar events"},
      {place("Singapore", "Singapore", {}), "Singapore", "", "Europe/Berlin", "Solar events"},
      {place("Lyon", "France", {}), "Lyon", "France", "Europe/Berlin", "Solar events"},
      {place("Pristina", std::nullopt, {}, "XK"), "Pristina", "XK", "Europe/Berlin",
       "Solar events"},
      {*group, "PYT / PYST", QString::fromStdString((*group)->fullName()),
       QString::fromStdString((*group)->timezone()).replace('_', ' '), "Auto Daylight Saving"},
  };
  for (const Case& c : cases) {
    const auto result = tile(c.model);
    SCOPED_TRACE(c.title.toStdString());
    EXPECT_EQ(result->title(), c.title);
    EXPECT_EQ(result->subtitle(), c.subtitle);
    EXPECT_EQ(result->thirdLine(), c.thirdLine);
    EXPECT_EQ(result->chipText(), c.chip);
  }
  EXPECT_EQ(tile(*group)->recommendedText(), "Recommended");
}

TEST(LocationResultTest, CountryTilesCollapseLongZoneLists) {
  struct Case {
    std::vector<std::string> zones;
    bool expandable, expanded;
    double factor;
    QString count;
  };
  // With up to three zones the list is open and can't be folded. With four it starts folded to the
  // height of three rows, so the factor is 3 / 4 = 0.75. The count text is empty for exactly one
  // zone.
  const std::vector<Case> cases{
      {{}, false, true, 1.0, "0 timezones"},
      {{"Europe/Paris"}, false, true, 1.0, ""},
      {{"Europe/Paris", "Europe/Berlin", "Europe/Rome"}, false, true, 1.0, "3 timezones"},
      {{"Europe/Paris", "Europe/Berlin", "Europe/Rome", "Europe/Oslo"},
       true,
       false,
       0.75,
       "4 timezones"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zones.size());
    const auto result = tile(countryWith(c.zones));
    EXPECT_EQ(result->expandable(), c.expandable);
    EXPECT_EQ(result->expanded(), c.expanded);
    EXPECT_DOUBLE_EQ(result->heightFactor(), c.factor);
    EXPECT_EQ(result->zoneCountText(), c.count);
    // A single zone is shown by the tile itself, so zones() is empty for it, as for a country
    // without zones.
    EXPECT_EQ(result->zones().size(), c.zones.size() == 1 ? 0 : qsizetype(c.zones.size()));
    result->toggleExpanded();
    // toggleExpanded() changes nothing on a tile that isn't expandable, so those stay open.
    EXPECT_EQ(result->expanded(), c.expandable ? !c.expanded : c.expanded);
  }
  // One zone: its own clock and chips, and a tap chooses the model itself.
  const auto model = countryWith({"Europe/Paris"});
  const auto single = tile(model);
  EXPECT_EQ(single->subtitle(), "Europe/Paris");
  EXPECT_EQ(single->chipText(), "Solar events");
  EXPECT_EQ(single->countryChipText(), "Country");
  EXPECT_EQ(single->choice(), model);
}

TEST(LocationResultTest, ClockTextFollowsThePlaceAndTheFormat) {
  using namespace std::chrono;
  // 2025-01-07 09:05:07 UTC.
  const TimePoint instant{milliseconds(1736240707000)};
  const auto utc = tile(std::make_shared<TimezoneModel>("UTC"));
  // The 7 is the day of the month at this instant in UTC, which is why otherDay() is false here
  // and true for Honolulu, where it is still the 6th.
  utc->refreshClock(instant, 7, AppDateFormat("en-US", true, NumberingSystem::latin), true);
  EXPECT_EQ(utc->timeText(), "9:05");
  EXPECT_EQ(utc->secondsText(), ":07");
  EXPECT_EQ(utc->dayPeriodText(), "");
  EXPECT_FALSE(utc->otherDay());
  EXPECT_NEAR(utc->skyHour(), 9 + 5 / 60.0 + 7 / 3600.0, 1e-9);

  // Twelve hours and no seconds; Tokyo is already the evening of the same day, Honolulu the
  // night before.
  const AppDateFormat twelve("en-US", false, NumberingSystem::latin);
  // Honolulu is ten hours behind UTC, so 09:05 on the 7th is 23:05 on the 6th there, shown as
  // 11:05 PM.
  const auto honolulu = tile(std::make_shared<TimezoneModel>("Pacific/Honolulu"));
  honolulu->refreshClock(instant, 7, twelve, false);
  EXPECT_EQ(honolulu->timeText(), "11:05");
  EXPECT_EQ(honolulu->secondsText(), "");
  EXPECT_EQ(honolulu->dayPeriodText().trimmed(), "PM");
  EXPECT_TRUE(honolulu->otherDay());
}

}  // namespace
}  // namespace meridale
