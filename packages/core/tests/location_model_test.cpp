/*
 * Covers the stored JSON form and the value behaviour of the location models: time zone, zone
 * offset, place, country and abbreviation group. LocationModel::fromJson chooses the kind from
 * "type" and hands over to a strict reader, and toJson writes one fixed key order that must read
 * back to an equal model. Further tests cover the name and subtitle shown for a model, what
 * equality takes into account, and how the copy methods treat coordinates. A fake clock is passed
 * in nearly everywhere so that the solar events computed for a model don't depend on the day of
 * the run.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <core/location/abbr_group_model.h>
#include <core/location/country_model.h>
#include <core/location/geo_name_model.h>
#include <core/location/timezone_model.h>
#include <core/location/timezone_offset_model.h>
#include <records_testing/fake_clock.h>

namespace meridale {
namespace {

// 2026-03-10 12:00 UTC: any day works here; these tests are about the stored forms.
const FakeClock kClock = FakeClock::atMillis(1'773'144'000'000);

// Returns the general pointer type. Which concrete kind it holds depends on "type" in the text.
LocationModelPtr read(const char* text) {
  return LocationModel::fromJson(Json::parse(text), kClock);
}

// Written exactly as the writer prints it, in key order and number format, because it is embedded
// in expected output that is compared as text.
const char* kAndorra =
    R"({"id":3041565,"name":"Andorra","code":"AD","latitude":42.5,"longitude":1.5,)"
    R"("timezones":["Europe/Andorra"],"alternate_names":["Andorre"],"continent":"EU"})";

// Returns a std::string so that it can be joined to raw literals with +, which two plain literals
// or char pointers don't allow.
std::string countryJson() {
  return kAndorra;
}

// Already in the writer's key order with its nulls spelled out, so the round-trip test uses it
// both as input and as expected output.
const char* kGroup =
    R"({"type":"abbr_group","latitude":null,"longitude":null,"label":"ET","fullName":"Eastern Time",)"
    R"("standardName":"Eastern Standard Time","standardAbbr":"EST","daylightName":"Eastern Daylight Time",)"
    R"("daylightAbbr":"EDT","standardUtcOffset":"UTC-5","daylightUtcOffset":"UTC-4",)"
    R"("regions":["New York","Toronto"],"shortDescription":"short","detailedDescription":"long",)"
    R"("notes":null,"timezone":"America/New_York"})";

TEST(LocationModelJsonTest, RoundTripsEveryKindInItsKeyOrder) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Input may be looser than output. Key order is free, missing coordinates come back as null, 51
  // is written as 51.0, and 330.9 minutes become 330. "city" is read as a place but written as
  // "geoname". For a place, "country" wins when it has a value ("España"), "cou_name_en" fills in
  // when it is null ("Spain"), and the result is null when neither is there. Missing or null name
  // lists turn into empty arrays.
  const Case cases[] = {
      {R"({"type":"timezone","timezone":"Asia/Tokyo"})",
       R"({"type":"timezone","latitude":null,"longitude":null,"timezone":"Asia/Tokyo"})"},
      {R"({"type":"timezone","timezone":"Asia/Tokyo","latitude":51,"longitude":-0.5})",
       R"({"type":"timezone","latitude":51.0,"longitude":-0.5,"timezone":"Asia/Tokyo"})"},
      {R"({"offsetMinutes":330.9,"type":"timezone_offset","utcOffset":{"abbr":"IST",)"
       R"("name":"India Standard Time","utcOffset":"UTC+05:30","offsetMinutes":330}})",
       R"({"type":"timezone_offset","latitude":null,"longitude":null,"utcOffset":{"abbr":"IST",)"
       R"("name":"India Standard Time","utcOffset":"UTC+05:30","offsetMinutes":330},)"
       R"("offsetMinutes":330})"},
      // A search row: "city", a real-valued id, the English country name in "cou_name_en".
      {R"({"type":"city","geoname_id":3117735.0,"name":"Madrid","country":null,)"
       R"("cou_name_en":"Spain","country_code":"ES","latitude":40.4,"longitude":-3.7,)"
       R"("timezone":"Europe/Madrid","intermediate_names":["Madrid"]})",
       R"({"type":"geoname","latitude":40.4,"longitude":-3.7,"geoname_id":3117735,)"
       R"("alternate_names":[],"name":"Madrid","country_code":"ES","country":"Spain",)"
       R"("timezone":"Europe/Madrid","intermediate_names":["Madrid"]})"},
      {R"({"type":"geoname","geoname_id":1,"name":"A","country":"España","cou_name_en":"Spain",)"
       R"("country_code":"ES","timezone":"Europe/Madrid","alternate_names":null})",
       R"({"type":"geoname","latitude":null,"longitude":null,"geoname_id":1,"alternate_names":[],)"
       R"("name":"A","country_code":"ES","country":"España","timezone":"Europe/Madrid",)"
       R"("intermediate_names":[]})"},
      {R"({"type":"geoname","geoname_id":2,"name":"B","country_code":"XX","timezone":"UTC",)"
       R"("alternate_names":["b","bb"]})",
       R"({"type":"geoname","latitude":null,"longitude":null,"geoname_id":2,)"
       R"("alternate_names":["b","bb"],"name":"B","country_code":"XX","country":null,)"
       R"("timezone":"UTC","intermediate_names":[]})"},
      // A country model keeps no coordinates, even when the stored form has them.
      {R"({"type":"country","latitude":1,"longitude":2,"timezone":"Europe/Andorra","country":)" +
           countryJson() + "}",
       R"({"type":"country","timezone":"Europe/Andorra","country":)" + countryJson() + "}"},
      {kGroup, kGroup},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const LocationModelPtr model = LocationModel::fromJson(Json::parse(c.in), kClock);
    EXPECT_EQ(model->toJson().dump(), c.out);
    // Reads the written form once more, so the normalised output must itself be valid input and
    // lose nothing that equality or the hash looks at.
    const LocationModelPtr again = LocationModel::fromJson(model->toJson(), kClock);
    EXPECT_EQ(*again, *model);
    EXPECT_EQ(again->hash(), model->hash());
  }
}

TEST(LocationModelJsonTest, UnknownTypeFailsNamingTheValue) {
  // Matching is case-sensitive, so "City" fails although "city" is accepted. A value that isn't
  // text appears in the message as JSON, and a missing "type" is reported just like null.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"type":"City"})", "Invalid LocationModel type: City"},
      {R"({"type":5})", "Invalid LocationModel type: 5"},
      {R"({"type":null})", "Invalid LocationModel type: null"},
      {R"({"timezone":"UTC"})", "Invalid LocationModel type: null"},
  };
  for (const auto& [json, message] : cases) {
    try {
      read(json);
      ADD_FAILURE() << json;
    } catch (const std::invalid_argument& e) {
      // STREQ compares the characters. Plain equality on what() would compare two pointers.
      EXPECT_STREQ(e.what(), message);
    }
  }
}

TEST(LocationModelJsonTest, StrictReadersNameClassAndKey) {
  // A complete nested offset, placed in cases where only the outer "offsetMinutes" should be at
  // fault.
  const std::string offset =
      R"("utcOffset":{"abbr":"IST","name":"n","utcOffset":"u","offsetMinutes":1})";
  struct Case {
    std::string json;
    const char* className;
    const char* key;
  };
  // Some inputs lack several keys, so the expected key also fixes the reading order: with a text
  // "geoname_id" and no "country_code", the id is reported. A bad "cou_name_en" is reported under
  // "country", the key it stands in for. When a nested object has the right type but bad contents,
  // the error names the nested class, such as AbbrUTCOffset or Country. When the nested value
  // isn't an object at all, it names the outer model.
  const Case cases[] = {
      {R"({"type":"timezone","timezone":"UTC","latitude":"51"})", "TimezoneModel", "latitude"},
      {R"({"type":"timezone"})", "TimezoneModel", "timezone"},
      {R"({"type":"geoname","geoname_id":1,"name":"A","timezone":"UTC"})", "GeoNameModel",
       "country_code"},
      {R"({"type":"geoname","geoname_id":"1","name":"A"})", "GeoNameModel", "geoname_id"},
      {R"({"type":"geoname","geoname_id":1,"name":"A","country":null,"cou_name_en":7})",
       "GeoNameModel", "country"},
      {R"({"type":"geoname","geoname_id":1,"name":"A","country_code":"ES","timezone":"UTC",)"
       R"("alternate_names":[1]})",
       "GeoNameModel", "alternate_names"},
      {R"({"type":"timezone_offset","utcOffset":"IST","offsetMinutes":1})", "TimezoneOffsetModel",
       "utcOffset"},
      {R"({"type":"timezone_offset","utcOffset":{"abbr":"IST"},"offsetMinutes":1})",
       "AbbrUTCOffset", "name"},
      {R"({"type":"timezone_offset",)" + offset + "}", "TimezoneOffsetModel", "offsetMinutes"},
      // Offsets beyond ±18 h are damage, not places; read as is they overflow later.
      {R"({"type":"timezone_offset",)" + offset + R"(,"offsetMinutes":9e15})",
       "TimezoneOffsetModel", "offsetMinutes"},
      {R"({"type":"timezone_offset",)" + offset + R"(,"offsetMinutes":-1081})",
       "TimezoneOffsetModel", "offsetMinutes"},
      {R"({"type":"timezone_offset","utcOffset":{"abbr":"IST","name":"n","utcOffset":"u",)"
       R"("offsetMinutes":9000000000000000},"offsetMinutes":1})",
       "AbbrUTCOffset", "offsetMinutes"},
      {R"({"type":"country","timezone":"UTC","country":{"name":"A","code":"AD"}})", "Country",
       "timezones"},
      {R"({"type":"country","timezone":"UTC","country":[]})", "CountryModel", "country"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      read(c.json.c_str());
      // Reached only if the reader accepted the input. Without it such a case would pass
      // unnoticed.
      ADD_FAILURE();
    } catch (const DecodingError& e) {
      EXPECT_EQ(e.className(), c.className);
      EXPECT_EQ(e.key(), c.key);
    }
  }
  // "regions" is the one required list: missing or null fails.
  Json missing = Json::parse(kGroup);
  // Erasing the key and setting it to null are separate inputs, and both must fail with the same
  // class and key.
  missing.erase("regions");
  Json null = Json::parse(kGroup);
  null["regions"] = nullptr;
  for (const Json& group : {missing, null}) {
    try {
      LocationModel::fromJson(group, kClock);
      ADD_FAILURE();
    } catch (const DecodingError& e) {
      EXPECT_EQ(e.className(), "AbbrGroupModel");
      EXPECT_EQ(e.key(), "regions");
    }
  }
}

// Builds an offset whose name is derived from the abbreviation, "IST name" for "IST", so tests
// only state the values they care about. The label becomes the offset text and isn't checked
// against the minutes.
AbbrUTCOffsetPtr offset(const char* abbr, const char* label, std::int64_t minutes) {
  return std::make_shared<const AbbrUTCOffset>(abbr, std::string(abbr) + " name", label, minutes);
}

// Each call parses anew, so two results are equal in value but are different objects. Tests that
// compare pointers must hold on to a single result.
CountryPtr andorra() {
  return std::make_shared<const Country>(Country::fromJson(Json::parse(kAndorra)));
}

TEST(LocationModelTest, NamesAndSubtitles) {
  // The zone has underscores where the place name has spaces, which shows that a subtitle replaces
  // them: "America/Port_of_Spain" becomes "America/Port of Spain". A plain time zone model keeps
  // the underscore in its name.
  GeoNameModel::Fields port;
  port.id = 3573890;
  port.name = "Port of Spain";
  port.countryCode = "TT";
  port.timezone = "America/Port_of_Spain";
  const auto group = AbbrGroupModel::fromJson(Json::parse(kGroup), kClock);

  struct Case {
    LocationModelPtr model;
    std::string name;
    std::optional<std::string> subtitle;
  };
  // For an offset model the subtitle is built from the label, as in "From UTC+05:30", but there is
  // none when the abbreviation is itself an offset such as "UTC+3". A group shows its label as the
  // name and its full name below.
  const Case cases[] = {
      {std::make_shared<TimezoneModel>("America/New_York", std::nullopt, std::nullopt, kClock),
       "America/New_York", std::nullopt},
      {std::make_shared<TimezoneOffsetModel>(offset("IST", "UTC+05:30", 330), 330, std::nullopt,
                                             std::nullopt, kClock),
       "IST", "From UTC+05:30"},
      {std::make_shared<TimezoneOffsetModel>(offset("UTC+3", "UTC+03:00", 180), 180, std::nullopt,
                                             std::nullopt, kClock),
       "UTC+3", std::nullopt},
      {std::make_shared<GeoNameModel>(port, std::nullopt, std::nullopt, kClock), "Port of Spain",
       "America/Port of Spain"},
      {std::make_shared<CountryModel>("America/Port_of_Spain", andorra(), kClock), "Andorra",
       "America/Port of Spain"},
      {group->copyWith(std::nullopt, std::nullopt), "ET", "Eastern Time"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.model->name(), c.name);
    EXPECT_EQ(c.model->subtitle(), c.subtitle);
  }
}

// Equality looks at the kind, the coordinates and the stored fields, including list order, and at
// the model's own minutes for an offset. The clock passed at construction, and the solar events
// that come from it, stay out of both equality and the hash.
TEST(LocationModelTest, EqualityFollowsThePropsOnly) {
  GeoNameModel::Fields fields;
  fields.id = 1;
  fields.name = "A";
  fields.countryCode = "ES";
  fields.timezone = "Europe/Madrid";
  fields.alternateNames = {"x", "y"};
  GeoNameModel::Fields swapped = fields;
  // Holds the same names as the first set, so only their order can make the models differ.
  swapped.alternateNames = {"y", "x"};
  const GeoNameModel a(fields, 40.0, -3.0, kClock);
  EXPECT_FALSE(a == GeoNameModel(swapped, 40.0, -3.0, kClock));
  EXPECT_FALSE(a == GeoNameModel(fields, 40.0, -3.5, kClock));

  // Built on different days, so with different solar events, still equal.
  const FakeClock later = FakeClock::atMillis(kClock.nowMillis() + 100LL * 86'400'000);
  const GeoNameModel b(fields, 40.0, -3.0, later);
  // Proves that the two models really carry different solar events. Without this the equality
  // below would show nothing about them.
  EXPECT_NE(a.sunrise(), b.sunrise());
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.hash(), b.hash());

  // Same zone and coordinates, different kinds.
  EXPECT_FALSE(TimezoneModel("Europe/Madrid", 40.0, -3.0, kClock) ==
               CountryModel("Europe/Madrid", andorra(), kClock));
  // The offset model compares its own minutes too.
  EXPECT_FALSE(TimezoneOffsetModel(offset("IST", "UTC+05:30", 330), 330) ==
               TimezoneOffsetModel(offset("IST", "UTC+05:30", 330), 300));
}

TEST(LocationModelTest, CopiesReplaceCoordinates) {
  GeoNameModel::Fields fields;
  fields.id = 1;
  fields.name = "A";
  fields.countryCode = "ES";
  fields.timezone = "Europe/Madrid";
  const GeoNameModel placed(fields, 40.0, -3.0, kClock);
  // Here an empty optional means "no coordinate", unlike Country::copyWith, where it means "keep".
  // Clearing both also removes the solar events.
  const LocationModelPtr cleared = placed.copyWithCoords(std::nullopt, std::nullopt);
  EXPECT_EQ(cleared->latitude(), std::nullopt);
  EXPECT_EQ(cleared->longitude(), std::nullopt);
  EXPECT_FALSE(cleared->hasSolarEvents());
  // Both arguments are applied, so giving only a latitude drops the old longitude of -3.0.
  const LocationModelPtr moved = placed.copyWithCoords(41.0, std::nullopt);
  EXPECT_EQ(moved->latitude(), 41.0);
  EXPECT_EQ(moved->longitude(), std::nullopt);

  const CountryModel country("Europe/Andorra", andorra(), kClock);
  // A country model hands the coordinates to its country, where empty ones keep the old values, so
  // this copy equals the original instead of being cleared.
  EXPECT_EQ(*country.copyWithCoords(std::nullopt, std::nullopt), country);
  const LocationModelPtr movedCopy = country.copyWithCoords(10.0, std::nullopt);
  // Casting to a reference throws std::bad_cast on a different type, so this line also checks that
  // the copy kept its concrete kind.
  const auto& movedCountry = dynamic_cast<const CountryModel&>(*movedCopy);
  EXPECT_EQ(movedCountry.latitude(), std::nullopt);
  // The new latitude ends up in the nested country while its longitude stays 1.5. The model itself
  // still reports no coordinates.
  EXPECT_EQ(movedCountry.country().latitude(), 10.0);
  EXPECT_EQ(movedCountry.country().longitude(), 1.5);
  // Same pointer: moving the country doesn't duplicate its zone list, so a later change to that
  // list is seen by both models.
  EXPECT_EQ(movedCountry.country().timezonesList(), country.country().timezonesList());

  const auto other = country.copyWith("Europe/Paris");
  EXPECT_EQ(other->timezone(), "Europe/Paris");
  // Changing the zone leaves the country untouched, and both models point to the same object.
  EXPECT_EQ(other->countryPtr(), country.countryPtr());

  const TimezoneOffsetModel ist(offset("IST", "UTC+05:30", 330), 330, std::nullopt, std::nullopt,
                                kClock);
  const LocationModelPtr placedCopy = ist.copyWithCoords(22.5, 88.3);
  const auto& placedIst = dynamic_cast<const TimezoneOffsetModel&>(*placedCopy);
  // The copy reuses the shared offset object instead of cloning it. With both coordinates given,
  // the model now has solar events.
  EXPECT_EQ(placedIst.utcOffsetPtr(), ist.utcOffsetPtr());
  EXPECT_TRUE(placedIst.hasSolarEvents());
}

}  // namespace
}  // namespace meridale
