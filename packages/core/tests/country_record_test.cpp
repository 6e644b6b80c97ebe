/*
 * Covers the Country value type: continent lookup by code, the JSON round trip, defaults for
 * absent keys, refused values, equality and copyWith. Country holds its zones and alternate names
 * through shared pointers, so the tests separate two questions: whether two countries are equal in
 * value, and whether they hold the very same list. Reading from JSON builds new lists, while
 * copyWith passes the existing ones on, and a change made through one holder then shows in the
 * other.
 */
#include <gtest/gtest.h>

#include "core/model/country.h"

namespace meridale {
namespace {

// Sets every field. Each call allocates its own lists, so a test may modify them without affecting
// the others.
Country andorra() {
  return Country(3041565, "Andorra", "AD", Country::continentFromJson("EU"), 42.55, 1.58333,
                 std::make_shared<Country::StringList>(Country::StringList{"Europe/Andorra"}),
                 std::make_shared<Country::StringList>(Country::StringList{"Andorra", "Andorre"}));
}

TEST(ContinentTest, FixedContinentsByExactCode) {
  const auto europe = Country::continentFromJson("EU");
  ASSERT_TRUE(europe);
  EXPECT_EQ(*europe, Continent(6255148, "Europe", "EU"));
  EXPECT_EQ(europe->toJson().dump(), R"({"id":6255148,"name":"Europe","code":"EU"})");
  EXPECT_EQ(Country::continentFromJson("AN")->name(), "Antarctica");
  EXPECT_EQ(Country::continentFromJson("AF")->id(), 6255146);
  // The lookup is case-sensitive, and a wrong-case, unknown or absent code gives an empty result
  // instead of an exception.
  EXPECT_FALSE(Country::continentFromJson("eu"));
  EXPECT_FALSE(Country::continentFromJson("XX"));
  EXPECT_FALSE(Country::continentFromJson(std::nullopt));
}

TEST(CountryTest, WritesEveryKeyInOrderAndReadsBackEqual) {
  const Country ad = andorra();
  EXPECT_EQ(ad.toJson().dump(),
            R"({"id":3041565,"name":"Andorra","code":"AD","latitude":42.55,"longitude":1.58333,)"
            R"("timezones":["Europe/Andorra"],"alternate_names":["Andorra","Andorre"],)"
            R"("continent":"EU"})");
  const Country back = Country::fromJson(ad.toJson());
  EXPECT_EQ(back, ad);
  EXPECT_EQ(back.hash(), ad.hash());
  EXPECT_NE(back.timezonesList(), ad.timezonesList());  // read into new lists

  // Null list pointers are allowed and are written as empty arrays, whereas absent coordinates and
  // an absent continent are written as null.
  const Country bare(-1, "X", "XX", std::nullopt, std::nullopt, std::nullopt, nullptr, nullptr);
  EXPECT_EQ(bare.toJson().dump(),
            R"({"id":-1,"name":"X","code":"XX","latitude":null,"longitude":null,)"
            R"("timezones":[],"alternate_names":[],"continent":null})");
}

TEST(CountryTest, MinimalJsonReadsWithDefaults) {
  const Country c = Country::fromJson(
      Json::parse(R"({"name":"Andorra","code":"AD","timezones":["Europe/Andorra"]})"));
  // An absent id reads as -1, the same value that a null id gives in the next test.
  EXPECT_EQ(c.id(), -1);
  EXPECT_FALSE(c.latitude());
  EXPECT_FALSE(c.longitude());
  EXPECT_FALSE(c.continent());
  EXPECT_TRUE(c.alternateNames().empty());
  EXPECT_EQ(c.timezones(), Country::StringList{"Europe/Andorra"});
}

TEST(CountryTest, LenientValuesThatStillRead) {
  const Json base = Json::parse(R"({"name":"Andorra","code":"AD","timezones":["Europe/Andorra"]})");
  // Works on a copy of the minimal country, so a value set for one check can't leak into the next.
  auto with = [&](const char* key, Json value) {
    Json json = base;
    json[key] = std::move(value);
    return Country::fromJson(json);
  };
  EXPECT_EQ(with("id", 3041565.0).id(), 3041565);
  EXPECT_EQ(with("id", 12.9).id(), 12);
  // Truncation goes toward zero: -12.9 becomes -12, not -13.
  EXPECT_EQ(with("id", -12.9).id(), -12);
  EXPECT_EQ(with("id", nullptr).id(), -1);
  EXPECT_EQ(*with("latitude", 42).latitude(), 42.0);
  // A continent text that matches no code is dropped silently. A continent that isn't text at all
  // is an error, as the object in the strict test below shows.
  EXPECT_FALSE(with("continent", "XX").continent());
  EXPECT_FALSE(with("continent", "eu").continent());
  EXPECT_EQ(with("continent", "EU").continent()->id(), 6255148);
  EXPECT_TRUE(with("alternate_names", nullptr).alternateNames().empty());
}

TEST(CountryTest, StrictReaderNamesClassAndKey) {
  const Json base = Json::parse(R"({"name":"Andorra","code":"AD","timezones":["Europe/Andorra"]})");
  struct Case {
    const char* key;
    Json value;
    bool remove;
  };
  // The two lists follow different rules: "timezones" must be present and non-null, while
  // "alternate_names" may be missing or null but not of another type. One bad element refuses the
  // whole list, and the error names the list's key, not the element.
  const Case cases[] = {
      {"name", nullptr, true},
      {"name", nullptr, false},
      {"code", 7, false},
      {"timezones", nullptr, true},
      {"timezones", nullptr, false},
      {"timezones", "Europe/Andorra", false},
      {"timezones", Json::array({"Europe/Andorra", 3}), false},
      {"alternate_names", "Andorra", false},
      {"alternate_names", Json::array({nullptr}), false},
      {"id", "3041565", false},
      {"latitude", "42", false},
      {"longitude", true, false},
      {"continent", Json{{"id", 6255148}, {"name", "Europe"}, {"code", "EU"}}, false},
  };
  for (const auto& c : cases) {
    Json json = base;
    if (c.remove)
      json.erase(c.key);
    else
      json[c.key] = c.value;
    try {
      Country::fromJson(json);
      ADD_FAILURE() << "accepted " << json.dump();
    } catch (const DecodingError& e) {
      EXPECT_EQ(e.className(), "Country");
      EXPECT_EQ(e.key(), c.key) << json.dump();
    }
  }
}

TEST(CountryTest, EqualityFollowsListOrder) {
  auto make = [](Country::StringList zones, Country::StringList names) {
    return Country(1, "N", "NN", std::nullopt, std::nullopt, std::nullopt,
                   std::make_shared<Country::StringList>(std::move(zones)),
                   std::make_shared<Country::StringList>(std::move(names)));
  };
  EXPECT_EQ(make({"a", "b"}, {"x", "y"}), make({"a", "b"}, {"x", "y"}));
  // The same zones in another order make a different country, so code that reorders a list also
  // changes equality.
  EXPECT_NE(make({"a", "b"}, {"x", "y"}), make({"b", "a"}, {"x", "y"}));
  EXPECT_NE(make({"a", "b"}, {"x", "y"}), make({"a", "b"}, {"y", "x"}));
}

TEST(CountryTest, CopyWithSharesListsAndKeepsCoordinatesGivenAsNone) {
  const Country ad = andorra();
  const Country same = ad.copyWith();
  EXPECT_EQ(same, ad);
  // Compares pointers, not contents: the copy holds the same list object.
  EXPECT_EQ(same.timezonesList(), ad.timezonesList());
  EXPECT_EQ(same.alternateNamesList(), ad.alternateNamesList());

  // An empty optional means "keep", so latitude stays 42.55 while longitude becomes 2.0. Passing
  // std::nullopt therefore can't clear a coordinate here.
  const Country moved = ad.copyWith(std::nullopt, 2.0);
  EXPECT_EQ(*moved.latitude(), 42.55);
  EXPECT_EQ(*moved.longitude(), 2.0);
  EXPECT_NE(moved, ad);

  // A zone removed through one holder is gone for every holder of the list.
  ad.timezonesList()->clear();
  // The clear went through a const Country: constness covers the pointer it holds, not the list
  // behind it.
  EXPECT_TRUE(same.timezones().empty());
}

}  // namespace
}  // namespace meridale
