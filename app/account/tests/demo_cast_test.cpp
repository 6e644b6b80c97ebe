#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include <account/demo_cast.h>
#include <core/time/world_map.h>
#include <date/date.h>
#include <records_testing/fake_clock.h>
#include <tazel_logger_testing/log_recorder.h>

namespace meridale {
namespace {

using namespace std::chrono_literals;
using namespace date::literals;

// Answers the scripted values in turn and records each draw's bound.
class ScriptedRandom : public RandomSource {
 public:
  explicit ScriptedRandom(std::deque<int> answers) : answers_(std::move(answers)) {}
  int nextInt(int max) override {
    bounds.push_back(max);
    if (answers_.empty()) return 0;
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  std::vector<int> bounds;

 private:
  std::deque<int> answers_;
};

TimePoint at(date::year_month_day day) {
  return std::chrono::time_point_cast<std::chrono::milliseconds>(date::sys_days(day) + 12h);
}

std::string cityOf(const Entity& entity) {
  return entity.userLocation()->name();
}

struct CastCase {
  const char* label;
  date::year_month_day day;
  std::chrono::seconds userOffset;
  std::deque<int> answers;
  std::vector<int> bounds;  // the draws' bounds, in order
  const char* person;
  const char* place;
};

class DemoCastCases : public ::testing::TestWithParam<CastCase> {};

TEST_P(DemoCastCases, DrawsInOrderFromTheQualifyingCities) {
  const CastCase& c = GetParam();
  FakeClock clock(at(c.day));
  ScriptedRandom random(c.answers);
  const DemoCast cast = pickOnboardingDemoCast(c.userOffset, random, clock);
  EXPECT_EQ(random.bounds, c.bounds);
  EXPECT_EQ(cityOf(cast.person), c.person);
  EXPECT_EQ(cityOf(cast.place), c.place);
}

using date::January;
using date::July;
INSTANTIATE_TEST_SUITE_P(
    Table, DemoCastCases,
    ::testing::Values(
        // Nobody is 7 h ahead of Tokyo: Sydney is the largest delta; eight cities are behind.
        CastCase{"tokyo", 2026_y / January / 15, 9h, {2, 7}, {5, 8}, "Sydney", "Mumbai"},
        CastCase{"tokyo_first", 2026_y / July / 15, 9h, {0, 0}, {5, 8}, "Sydney", "Honolulu"},
        // New York in July (UTC-4): Nairobi exactly 7 h ahead qualifies, Berlin (6 h) does not;
        // Los Angeles exactly 3 h behind qualifies.
        CastCase{"new_york_nairobi",
                 2026_y / July / 15,
                 -4h,
                 {1, 0, 1},
                 {5, 4, 2},
                 "Nairobi",
                 "Los Angeles"},
        CastCase{
            "new_york_sydney", 2026_y / July / 15, -4h, {4, 3, 0}, {5, 4, 2}, "Sydney", "Honolulu"},
        // Seven cities are 7 h or more ahead of Honolulu, from Rio on; nobody is 3 h behind, so the
        // place is Honolulu itself, with no draw for it.
        CastCase{
            "honolulu", 2026_y / January / 15, -10h, {0, 0}, {5, 7}, "Rio de Janeiro", "Honolulu"},
        // At +14 nobody is ahead (Sydney is the largest); a place draw of Sydney gives way to
        // the smallest delta among the others.
        CastCase{"plus14_sydney_twice",
                 2026_y / January / 15,
                 14h,
                 {0, 9},
                 {5, 10},
                 "Sydney",
                 "Honolulu"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DemoCast, FaceDrawComesFirstAndNamesThePerson) {
  FakeClock clock(at(2026_y / July / 15));
  ScriptedRandom random({3, 0, 0});
  const DemoCast cast = pickOnboardingDemoCast(-4h, random, clock);
  ASSERT_EQ(random.bounds.front(), 5);
  EXPECT_EQ(cast.person.name(), onboardingDemoFaces()[3].name);
  EXPECT_EQ(cast.person.photoUrl(), "assets/demo_face_4.jpg");
}

TEST(DemoCast, BuiltEntitiesAreLocalDemoRecords) {
  const auto& cities = onboardingDemoCities();
  ASSERT_EQ(cities.size(), 10u);
  const Entity person = buildOnboardingDemoPerson(cities[8], onboardingDemoFaces()[0]);
  EXPECT_EQ(person.id(), "onboarding-demo-person");
  EXPECT_EQ(person.owner(), "onboarding-demo-");
  EXPECT_FALSE(person.isPublic());
  EXPECT_TRUE(person.users().empty());
  EXPECT_EQ(person.colorKey(), "peacock");
  EXPECT_EQ(person.iconKey(), "face1");
  EXPECT_EQ(person.photoSource(), PhotoSource::custom);

  const Entity place = buildOnboardingDemoPlace(cities[0]);
  EXPECT_EQ(place.id(), "onboarding-demo-place");
  EXPECT_FALSE(place.name().has_value());
  EXPECT_FALSE(place.iconKey().has_value());
  EXPECT_FALSE(place.photoUrl().has_value());
  EXPECT_EQ(place.colorKey(), "tangerine");
  EXPECT_EQ(cityOf(place), "Honolulu");
}

TEST(DemoCast, CityWithoutZoneIsSkippedWithAWarning) {
  auto recorder = testing::LogRecorder::install();
  FakeClock clock(at(2026_y / July / 15));
  ScriptedRandom random({0, 2, 0});
  const DemoCast cast = pickOnboardingDemoCast(-4h, random, clock, [](const GeoNameModel& city) {
    return city.timezone() == "Asia/Kolkata" ? nullptr : WorldMap::findLocation(city.timezone());
  });
  // Without Mumbai three cities are 7 h ahead: Nairobi, Tokyo, Sydney.
  EXPECT_EQ(random.bounds, (std::vector<int>{5, 3, 2}));
  EXPECT_EQ(cityOf(cast.person), "Sydney");
  EXPECT_EQ(recorder->messages(LogLevel::warning),
            std::vector<std::string>{
                "Skipping onboarding demo city Mumbai: Asia/Kolkata did not resolve"});
}

TEST(DemoCast, CollapsedPoolFallsBackToTheFixedPair) {
  auto recorder = testing::LogRecorder::install();
  FakeClock clock(at(2026_y / July / 15));
  ScriptedRandom random({1});
  const DemoCast cast = pickOnboardingDemoCast(0s, random, clock, [](const GeoNameModel& city) {
    return city.placeName() == "London" ? WorldMap::findLocation(city.timezone()) : nullptr;
  });
  EXPECT_EQ(random.bounds, std::vector<int>{5});
  EXPECT_EQ(cityOf(cast.person), "Tokyo");
  EXPECT_EQ(cityOf(cast.place), "Honolulu");
  EXPECT_EQ(cast.person.name(), onboardingDemoFaces()[1].name);
  const auto warnings = recorder->messages(LogLevel::warning);
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(warnings.back(), "Onboarding demo pool collapsed to 1 cities; using the fixed pair.");
}

}  // namespace
}  // namespace meridale
