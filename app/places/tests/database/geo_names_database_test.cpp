/*
 * Runs the search clients against a real local database, to show that the rows it sends can be
 * read as places. One backend is started for the whole suite and shared by the tests, while each
 * test gets its own log recorder. The first test sweeps many texts and points through the full and
 * lite procedures and compares counts; the second pins the exact fields of known places.
 */
#include <gtest/gtest.h>
#include <places_testing/local_places.h>
#include <test_support/run_task.h>

#include <memory>
#include <string>

#include <places/supabase_geo_names_client.h>
#include <tazel_logger/tazel_logger.h>
#include <tazel_logger_testing/log_recorder.h>

namespace meridale {
namespace {

using testing::LocalPlaces;
using testing::runTask;

// The search clients against a local place-search backend holding real GeoNames places.
class GeoNamesDatabaseTest : public ::testing::Test {
 protected:
  // A failure to start is kept as text, not thrown, so that SetUp can report it for each test.
  static void SetUpTestSuite() {
    places = new LocalPlaces();
    try {
      places->start();
    } catch (const std::exception& error) {
      startError = error.what();
    }
  }
  static void TearDownTestSuite() {
    delete places;
    places = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp makes googletest skip the test body, so no search runs against a
    // backend that did not start.
    ASSERT_TRUE(startError.empty()) << startError;
    log = testing::LogRecorder::install();
  }
  void TearDown() override { TazelLogger::resetForTesting(); }

  static std::shared_ptr<SupabaseClient> endpoint() {
    return std::make_shared<SupabaseClient>(QString::fromStdString(places->restUrl()),
                                            places->anonKey());
  }

  std::shared_ptr<testing::LogRecorder> log;
  static inline LocalPlaces* places = nullptr;
  static inline std::string startError;
};

TEST_F(GeoNamesDatabaseTest, TheClientReadsEveryReturnedRowAsAPlace) {
  const auto database = endpoint();
  SupabaseGeoNamesClient full(database, SupabaseGeoNamesClient::kSearchProcedure,
                              SupabaseGeoNamesClient::kCoordinatesProcedure, "all");
  SupabaseGeoNamesClient lite(database, SupabaseGeoNamesClient::kLiteSearchProcedure,
                              SupabaseGeoNamesClient::kLiteCoordinatesProcedure, "lite");
  int rows = 0;
  // Broad texts give many kinds of rows: places without alternate names, countries outside
  // the country table, names in every script.
  for (const std::string text : {"a", "san", "  LONDON ", "São", "東京", "berlni", "Saint-Denis"}) {
    for (SupabaseGeoNamesClient* client : {&full, &lite}) {
      // The rows as sent, for the count: one row the reader rejects fails the whole search.
      const std::string sent = QString::fromStdString(text).trimmed().toLower().toStdString();
      // Calls the same procedure with the same limit but without decoding, which gives the row
      // count that searchByName has to match.
      const Json raw =
          runTask(database->rpc(client->searchProcedure(),
                                Json{{"search_text", sent}, {"max_results", 100}}, RpcMethod::get));
      const GeoNameList found = runTask(client->searchByName(text, 100));
      EXPECT_FALSE(found.empty()) << text;
      EXPECT_EQ(found.size(), raw.size()) << text;
      for (const auto& place : found) {
        EXPECT_GT(place->id(), 0);
        EXPECT_FALSE(place->placeName().empty());
        EXPECT_EQ(place->countryCode().size(), 2u);
        EXPECT_FALSE(place->timezone().empty());
        EXPECT_TRUE(place->latitude().has_value());
        EXPECT_TRUE(place->longitude().has_value());
      }
      rows += static_cast<int>(found.size());
    }
  }
  // The points include open ocean (0, -30) and the edge of the South Pole (-89.9, 0).
  for (const auto& [latitude, longitude] :
       {std::pair{48.8584, 2.2945}, {-33.86, 151.21}, {64.13, -21.9}, {0.0, -30.0}, {-89.9, 0.0}}) {
    for (SupabaseGeoNamesClient* client : {&full, &lite}) {
      const GeoNameList found = runTask(client->searchByCoordinates(100, latitude, longitude));
      // A full 100 rows are expected even far from any town, so a distance cut-off in the
      // procedures would fail here.
      EXPECT_EQ(found.size(), 100u) << latitude << ", " << longitude;
      rows += static_cast<int>(found.size());
    }
  }
  // The coordinate searches alone give 5 points x 2 clients x 100 = 1000 rows, so passing 1000
  // also needs rows from the name searches.
  EXPECT_GT(rows, 1000);
}

TEST_F(GeoNamesDatabaseTest, RowsCarryTheFieldsOfThePlace) {
  SupabaseGeoNamesClient full(endpoint(), SupabaseGeoNamesClient::kSearchProcedure,
                              SupabaseGeoNamesClient::kCoordinatesProcedure);
  const GeoNameList london = runTask(full.searchByName("London", 1));
  ASSERT_EQ(london.size(), 1u);
  EXPECT_EQ(london[0]->id(), 2643743);
  EXPECT_EQ(london[0]->placeName(), "London");
  EXPECT_EQ(london[0]->country(), "United Kingdom");
  EXPECT_EQ(london[0]->countryCode(), "GB");
  EXPECT_EQ(london[0]->timezone(), "Europe/London");
  EXPECT_NEAR(*london[0]->latitude(), 51.50853, 1e-9);
  // The London row of FakePlaceDatabase lists "England" here, so the two data sets are not
  // interchangeable.
  EXPECT_TRUE(london[0]->intermediateNames().empty());
  // Looks for one known name instead of comparing the whole list, so other names and their order
  // do not matter.
  const auto& names = london[0]->alternateNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "Londres"), names.end());

  // The point lies within Paris, so the city itself has to come first; the other two rows are not
  // checked.
  const GeoNameList paris = runTask(full.searchByCoordinates(3, 48.8584, 2.2945));
  ASSERT_EQ(paris.size(), 3u);
  EXPECT_EQ(paris[0]->placeName(), "Paris");
  EXPECT_EQ(paris[0]->country(), "France");
}

}  // namespace
}  // namespace meridale
