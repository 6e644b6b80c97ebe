/*
 * Checks how changelog notes and client configuration sets are read from JSON and written back,
 * then the date converter, the time-of-day helpers and the sort codes. The JSON tests are mostly
 * tables: a row's text or patch is parsed, handed to fromJson and compared with the expected dump,
 * or passed to expectDecodingError, which looks at the class and key carried by the error.
 * Comparing dumps rather than values makes key order part of the contract. Clocks are fixed, so
 * expected times are exact.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <core/model/changelog.h>
#include <core/model/date_time_converter.h>
#include <core/model/sort.h>
#include <core/model/supabase_configs.h>
#include <records_testing/fake_clock.h>

namespace meridale {
namespace {

// A read that returns is recorded as a failure without ending the test, so later table rows still
// run. Only DecodingError is caught; another exception type leaves the helper and ends the calling
// test. The class name is checked as well as the key because a nested record reports its own
// class.
template <typename Read>
void expectDecodingError(Read read, const char* className, const char* key) {
  try {
    read();
    ADD_FAILURE() << "read without error";
  } catch (const DecodingError& e) {
    EXPECT_EQ(e.className(), className);
    EXPECT_EQ(e.key(), key);
  }
}

// Input key order does not matter but output order is fixed: the second row starts with body and
// comes back with date first. Its fractional date 1700000000123.9 loses the fraction and becomes
// 1700000000123.
TEST(ChangelogJsonTest, ReadsAndWritesDateVersionBody) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"date":0,"version":"1.0","body":"b"})", R"({"date":0,"version":"1.0","body":"b"})"},
      {R"({"body":"b","version":"1.2","date":1700000000123.9})",
       R"({"date":1700000000123,"version":"1.2","body":"b"})"},
      // An undated note stays undated; it is not released "now".
      {R"({"version":"1.0","body":"b"})", R"({"date":null,"version":"1.0","body":"b"})"},
      {R"({"date":null,"version":"1.0","body":"b"})",
       R"({"date":null,"version":"1.0","body":"b"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Changelog::fromJson(Json::parse(c.in)).toJson().dump(), c.out);
  }
  // The indexes depend on the table order above: row 2 has no date key and row 0 has date 0. Zero
  // is a real instant, the epoch, and must not be mistaken for an absent date.
  EXPECT_FALSE(Changelog::fromJson(Json::parse(cases[2].in)).date());
  EXPECT_EQ(Changelog::fromJson(Json::parse(cases[0].in)).date(), TimePoint{});
}

// The second date is one millisecond past the accepted limit of 8640000000000000. The last row is
// wrong in all three keys yet names date, so date is read before version and body.
TEST(ChangelogJsonTest, BadKeysAreNamed) {
  const struct {
    const char* in;
    const char* key;
  } cases[] = {
      {R"({"date":"2024-01-01","version":"1","body":"b"})", "date"},
      {R"({"date":8640000000000001,"version":"1","body":"b"})", "date"},
      {R"({"date":1,"body":"b"})", "version"},
      {R"({"date":1,"version":1,"body":"b"})", "version"},
      {R"({"version":"1","body":null})", "body"},
      {R"({"date":"x","version":1})", "date"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    expectDecodingError([&] { Changelog::fromJson(Json::parse(c.in)); }, "Changelog", c.key);
  }
}

// The clock is consulted only when no date is passed. Reading JSON differs: there a missing date
// stays empty.
TEST(ChangelogTest, ANewNoteIsDatedByTheClockUnlessGivenADate) {
  const FakeClock clock = FakeClock::atMillis(1'700'000'000'000);
  EXPECT_EQ(Changelog("1.0", "b", std::nullopt, clock).date(), clock.now());
  const TimePoint given{std::chrono::milliseconds(42)};
  EXPECT_EQ(Changelog("1.0", "b", given, clock).date(), given);
}

// liteId and allId are keys into the configs map, not configurations themselves. The keys stand in
// stored order, so the text also serves as the expected output.
const char* kConfigs =
    R"({"liteId":"lite","allId":"full","configs":{)"
    R"("lite":{"url":"https://l","anonKey":"k1","id":"lite"},)"
    R"("full":{"url":"https://f","anonKey":"k2","id":"full"}},"lastUpdated":1700000000000})";

TEST(SupabaseConfigsJsonTest, ReadsAndWritesInOrder) {
  const SupabaseConfigs configs = SupabaseConfigs::fromJson(Json::parse(kConfigs));
  EXPECT_EQ(configs.toJson().dump(), Json::parse(kConfigs).dump());
  EXPECT_EQ(configs.lite().url(), "https://l");
  EXPECT_EQ(configs.all().anonKey(), "k2");
  EXPECT_EQ(SupabaseConfigs::fromJson(configs.toJson()), configs);

  // Written from the constructor's order into the stored order.
  const SupabaseClientConfig one =
      SupabaseClientConfig::fromJson(Json::parse(R"({"anonKey":"k","id":"x","url":"https://u"})"));
  EXPECT_EQ(one.toJson().dump(), R"({"url":"https://u","anonKey":"k","id":"x"})");
  EXPECT_EQ(one, SupabaseClientConfig("https://u", "k", "x"));
  EXPECT_NE(one, SupabaseClientConfig("https://u", "k", "y"));
}

// The id "gone" matches no key in configs. Reading still succeeds, because the lookup happens in
// lite(), which throws, while all() goes on working.
TEST(SupabaseConfigsJsonTest, AnUndatedSetStaysUndatedAndMissingEntriesFailOnlyTheirGetter) {
  Json json = Json::parse(kConfigs);
  json.erase("lastUpdated");
  json["liteId"] = "gone";
  // The map key and the configuration's own id are independent.
  json["configs"]["full"]["id"] = "other";
  const SupabaseConfigs configs = SupabaseConfigs::fromJson(json);
  EXPECT_FALSE(configs.lastUpdated());
  EXPECT_TRUE(configs.toJson()["lastUpdated"].is_null());
  EXPECT_THROW(configs.lite(), std::out_of_range);
  EXPECT_EQ(configs.all().id(), "other");
}

// An entry that is not an object is blamed on SupabaseConfigs and the key configs. Once an entry
// is an object, its missing or mistyped keys are blamed on SupabaseClientConfig, so the error
// points to the innermost record.
TEST(SupabaseConfigsJsonTest, BadKeysNameTheRecordThatFailed) {
  const struct {
    const char* key;
    Json value;  // null erases the key
    const char* className;
    const char* failingKey;
  } cases[] = {
      {"liteId", nullptr, "SupabaseConfigs", "liteId"},
      {"allId", 1, "SupabaseConfigs", "allId"},
      {"configs", nullptr, "SupabaseConfigs", "configs"},
      {"configs", Json::array(), "SupabaseConfigs", "configs"},
      {"configs", {{"a", "https://a"}}, "SupabaseConfigs", "configs"},
      {"configs", {{"a", {{"id", "a"}, {"url", "u"}}}}, "SupabaseClientConfig", "anonKey"},
      {"configs", {{"a", {{"url", "u"}, {"anonKey", "k"}}}}, "SupabaseClientConfig", "id"},
      {"configs",
       {{"a", {{"id", "a"}, {"url", 1}, {"anonKey", "k"}}}},
       "SupabaseClientConfig",
       "url"},
      {"lastUpdated", "today", "SupabaseConfigs", "lastUpdated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Json json = Json::parse(kConfigs);
    if (c.value.is_null())
      json.erase(c.key);
    else
      json[c.key] = c.value;
    expectDecodingError([&] { SupabaseConfigs::fromJson(json); }, c.className, c.failingKey);
  }
}

// The limit of 8,640,000,000,000,000 milliseconds is 100,000,000 days of 86,400,000 milliseconds
// on either side of the epoch. One millisecond beyond it throws in both directions. A missing
// value takes the clock's time instead of failing.
TEST(DateTimeConverterTest, RoundTripsWholeMillisecondsWithinRange) {
  for (std::int64_t ms : {0LL, 1LL, -1LL, 1'700'000'000'123LL, 8'640'000'000'000'000LL}) {
    EXPECT_EQ(DateTimeConverter::serialize(DateTimeConverter::deserialize(ms)), ms);
  }
  EXPECT_THROW(DateTimeConverter::deserialize(std::int64_t{8'640'000'000'000'001}),
               std::out_of_range);
  EXPECT_THROW(DateTimeConverter::deserialize(std::int64_t{-8'640'000'000'000'001}),
               std::out_of_range);
  const FakeClock clock = FakeClock::atMillis(5);
  EXPECT_EQ(DateTimeConverter::deserialize(std::nullopt, clock), clock.now());
}

// 8:30:15 is 8 * 3600 + 30 * 60 + 15 = 30,615 seconds; the 750 milliseconds are dropped. Dropping
// them also keeps the last moment of a day at 86,399 / 86,400, below 1.
TEST(DateTimeHelperTest, TimeOfDayInWholeSecondsAndAsAFractionOfTheDay) {
  const LocalDateTime morning{2024, 5, 1, 8, 30, 15, 750};
  EXPECT_EQ(toDuration(morning), std::chrono::seconds(30'615));
  EXPECT_DOUBLE_EQ(toRange(morning), 30'615 / 86'400.0);
  EXPECT_EQ(toRange(LocalDateTime{2024, 5, 1}), 0.0);
  EXPECT_DOUBLE_EQ(toRange(LocalDateTime{2024, 5, 1, 23, 59, 59, 999}), 86'399 / 86'400.0);
}

// The code table must follow the order of kSortByValues, since the loop matches both by index. The
// supported text lists the same order and is what a reader of an error would see.
TEST(SortTest, ChoicesInMemberOrder) {
  ASSERT_EQ(kSortByValues.size(), 4u);
  EXPECT_EQ(sortByCodes().supported(), "custom, name, locationName, timeFromMe");
  for (std::size_t i = 0; i < kSortByValues.size(); ++i)
    EXPECT_EQ(sortByCodes().entries()[i].first, kSortByValues[i]);
  EXPECT_EQ(kSortOrderValues.size(), 1u);
  EXPECT_EQ(sortOrderCodes().name(SortOrder::ascending), "ascending");
}

}  // namespace
}  // namespace meridale
