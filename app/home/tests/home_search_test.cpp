/*
 * Takes raw search text through homeSearchQuery and then filters entities or tags with the result,
 * as the page would for typed input. The entity cases share one fixed January instant, because a
 * zone's abbreviation is searchable too and changes with the season. Expected values are whole id
 * or tag lists, so order counts as well as membership.
 */
#include "home/home_search.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <core/location/timezone_model.h>

namespace meridale {
namespace {

Entity entity(const std::string& id, std::optional<std::string> name, const std::string& zone) {
  Privacy privacy;
  privacy.owner = "u1";
  Entity::Fields fields;
  fields.id = id;
  fields.name = std::move(name);
  fields.userLocation = std::make_shared<const TimezoneModel>(zone);
  return Entity(std::move(privacy), std::move(fields));
}

std::vector<std::string> ids(const std::vector<Entity>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e.id());
  return out;
}

// 15 January 2024, winter in the north.
const TimePoint kWinter{std::chrono::milliseconds(1'705'320'000'000)};

TEST(HomeSearchTest, QueryIsTrimmedAndLowerCased) {
  EXPECT_EQ(homeSearchQuery("  Tokyo \t"), "tokyo");
  EXPECT_TRUE(homeSearchQuery(" \n ").isEmpty());
}

TEST(HomeSearchTest, EntitiesMatchWithinTheThreshold) {
  const std::vector<Entity> all = {
      entity("tokyo", "Tokyo office", "Asia/Tokyo"),
      entity("mum", "Mum", "Europe/Berlin"),
      entity("nameless", std::nullopt, "America/New_York"),
  };
  struct Case {
    const char* query;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"", {"tokyo", "mum", "nameless"}},  // blank: stored order
      {"tokyo", {"tokyo"}},
      {"tokio", {"tokyo"}},  // one error in five is within 0.3
      {"tkio", {}},          // two in four is not
      {"mum", {"mum"}},
      {"cet", {"mum"}},            // the zone's abbreviation in January
      {"new_york", {"nameless"}},  // a nameless entity by its place
      {"zzzz", {}},
  };
  for (const auto& c : cases) {
    // With Berlin in summer the abbreviation would be CEST, so the "cet" case rests on passing
    // kWinter rather than the current time.
    EXPECT_EQ(ids(searchEntities(all, homeSearchQuery(c.query), kWinter)), c.want) << c.query;
  }
}

TEST(HomeSearchTest, CapitalisedTagsAreFound) {
  const std::vector<std::string> tags = {"Work", "family", "WORKOUT"};
  // The query is lower case while the tags keep their own case in the result.
  EXPECT_EQ(searchTags(tags, homeSearchQuery("work")),
            (std::vector<std::string>{"Work", "WORKOUT"}));
  EXPECT_EQ(searchTags(tags, homeSearchQuery("  ")), tags);
  // A match may begin inside a tag: "mil" is letters three to five of "family".
  EXPECT_EQ(searchTags(tags, homeSearchQuery("mil")), (std::vector<std::string>{"family"}));
}

}  // namespace
}  // namespace meridale
