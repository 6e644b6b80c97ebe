/*
 * Checks what SupabaseGeoNamesClient puts on the wire and how it treats the replies, using
 * FakePlaceDatabase as the server. The tests set a reply, run one search to its end and compare
 * the recorded request: method, procedure, parameters and key headers. Others check that failures
 * pass through to the caller as exceptions, unlike in LocationManager, which turns them into empty
 * lists. The last test covers the procedure addresses built by SupabaseClient itself.
 */
#include <gtest/gtest.h>
#include <test_support/run_task.h>

#include <core/services/http_exceptions.h>
#include <places/supabase_geo_names_client.h>

#include <tazel_logger_testing/log_recorder.h>
#include "fake_place_database.h"

namespace meridale {
namespace {

using testing::FakePlaceDatabase;
using testing::runTask;

class SupabaseGeoNamesClientTest : public ::testing::Test {
 protected:
  void SetUp() override { log = testing::LogRecorder::install(); }
  void TearDown() override { TazelLogger::resetForTesting(); }

  // The address ends in a slash on purpose: the client has to join the procedure path so that the
  // fake's route still matches.
  SupabaseGeoNamesClient client(std::optional<std::string> configId = std::nullopt,
                                std::string key = "anon-key-1") {
    return SupabaseGeoNamesClient(
        std::make_shared<SupabaseClient>(QString::fromStdString(database.url() + "/"), key),
        "search_geonames_lite", "search_geonames_from_coordinates_lite", std::move(configId));
  }

  FakePlaceDatabase database;
  std::shared_ptr<testing::LogRecorder> log;
};

TEST_F(SupabaseGeoNamesClientTest, NameSearchIsAReadOnlyCallWithTheTextTrimmedAndLowerCased) {
  database.answers["search_geonames_lite"].body = {FakePlaceDatabase::london(),
                                                   FakePlaceDatabase::londonOntario()};
  auto lite = client("eu-lite");
  const GeoNameList places = runTask(lite.searchByName("  LonDon \t", 5));

  ASSERT_EQ(database.calls.size(), 1u);
  const auto& call = database.calls[0];
  EXPECT_EQ(call.method, "GET");
  EXPECT_EQ(call.procedure, "search_geonames_lite");
  // Comparing the whole map also rules out extra parameters. Numbers arrive as text, because a GET
  // carries its parameters in the query string.
  EXPECT_EQ(call.query,
            (std::map<std::string, std::string>{{"search_text", "london"}, {"max_results", "5"}}));
  EXPECT_EQ(call.apikey, "anon-key-1");
  EXPECT_EQ(call.authorization, "Bearer anon-key-1");

  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0]->id(), 2643743);
  EXPECT_EQ(places[0]->country(), "United Kingdom");
  EXPECT_EQ(places[0]->timezone(), "Europe/London");
  EXPECT_EQ(places[1]->id(), 6058560);
  EXPECT_EQ(places[1]->intermediateNames(), std::vector<std::string>{"Ontario"});

  // The log shows the text as typed, after the endpoint's id.
  EXPECT_EQ(
      log->messages(LogLevel::debug),
      std::vector<std::string>{
          "[eu-lite] Calling Supabase function search_geonames_lite with query:   LonDon \t"});
}

TEST_F(SupabaseGeoNamesClientTest, SearchTextCannotAddOrChangeParameters) {
  auto full = client();
  // Characters that have a meaning in an address, plus a non-ASCII letter. The texts are already
  // trimmed and in lower case, so the value received has to equal the text itself.
  for (const std::string text : {"a&max_results=1", "x+y=z", "é #frag", "?q=1&apikey=no"}) {
    database.calls.clear();
    // No reply is set, so the fake sends an empty list, which is a valid result.
    runTask(full.searchByName(text, 7));
    ASSERT_EQ(database.calls.size(), 1u) << text;
    // If "a&max_results=1" were sent unescaped, search_text would arrive as just "a".
    EXPECT_EQ(database.calls[0].query,
              (std::map<std::string, std::string>{{"search_text", text}, {"max_results", "7"}}))
        << text;
    EXPECT_EQ(database.calls[0].procedure, "search_geonames_lite") << text;
  }
}

TEST_F(SupabaseGeoNamesClientTest, CoordinatesSearchPostsItsParametersAsJson) {
  database.answers["search_geonames_from_coordinates_lite"].body = {FakePlaceDatabase::london()};
  auto lite = client();
  const GeoNameList places = runTask(lite.searchByCoordinates(3, 51.5, -0.125));

  ASSERT_EQ(database.calls.size(), 1u);
  const auto& call = database.calls[0];
  EXPECT_EQ(call.method, "POST");
  EXPECT_EQ(call.procedure, "search_geonames_from_coordinates_lite");
  EXPECT_TRUE(call.query.empty());
  // 51.5 and -0.125 have exact binary values, so plain equality holds after the trip through JSON.
  EXPECT_EQ(call.body, (Json{{"lat", 51.5}, {"lon", -0.125}, {"limit_count", 3}}));
  EXPECT_EQ(call.authorization, "Bearer anon-key-1");
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places[0]->placeName(), "London");
  // Without an endpoint id the line has no bracketed prefix.
  EXPECT_EQ(log->messages(LogLevel::debug),
            std::vector<std::string>{"Calling Supabase function "
                                     "search_geonames_from_coordinates_lite with coords: 51.5, "
                                     "-0.125"});
}

TEST_F(SupabaseGeoNamesClientTest, FailuresReachTheCaller) {
  Json missingZone = FakePlaceDatabase::london();
  missingZone.erase("timezone");
  struct Case {
    const char* name;
    FakePlaceDatabase::Answer answer;
  };
  // Three ways to fail: an error status, a list whose second row cannot be read, and an object
  // where a list is expected. The refusal repeats the key in its message to check that the error
  // text leaves it out.
  const Case cases[] = {
      {"refused",
       {Json{{"message", "bad key anon-key-1"}}, QHttpServerResponse::StatusCode::Unauthorized}},
      {"row without a zone", {Json{FakePlaceDatabase::london(), missingZone}}},
      {"not a list", {Json{{"rows", Json::array()}}}},
  };
  auto lite = client();
  for (const Case& c : cases) {
    database.answers["search_geonames_lite"] = c.answer;
    try {
      runTask(lite.searchByName("london", 5));
      // Reached only if the search returned normally; ADD_FAILURE lets the remaining cases run.
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const HttpResponseException& error) {
      EXPECT_EQ(error.statusCode(), 401) << c.name;
      EXPECT_EQ(std::string(error.what()).find("anon-key-1"), std::string::npos)
          << "the key never shows in the error text";
    } catch (const DecodingError& error) {
      EXPECT_EQ(error.className(), "GeoNameModel") << c.name;
    }
  }

  // Nothing listens on the port of a closed server.
  quint16 closedPort = 0;
  {
    // Opened just to obtain a port number; the end of the block destroys the server and closes the
    // port.
    FakePlaceDatabase gone;
    closedPort = static_cast<quint16>(std::stoi(gone.url().substr(gone.url().rfind(':') + 1)));
  }
  SupabaseGeoNamesClient offline(
      std::make_shared<SupabaseClient>("http://127.0.0.1:" + QString::number(closedPort), "k"),
      "search_geonames", "search_geonames_from_coordinates");
  // With no reply there is no status code, so the failure is an HttpClientException.
  EXPECT_THROW(runTask(offline.searchByCoordinates(1, 0, 0)), HttpClientException);
}

TEST_F(SupabaseGeoNamesClientTest, ProcedureNamesCannotLeaveTheirPath) {
  SupabaseClient raw(QString::fromStdString(database.url()), "k");
  // Each name is empty or has a character that would change the path, start a query or fragment,
  // or need escaping. They are refused while the address is built, before any request goes out.
  for (const std::string name : {"", "../admin", "a/b", "f?x=1", "f#", "f g"})
    EXPECT_THROW(raw.procedureUrl(name), std::invalid_argument) << name;
  EXPECT_EQ(raw.procedureUrl("search_geonames").toString().toStdString(),
            database.url() + "/rest/v1/rpc/search_geonames");
}

}  // namespace
}  // namespace meridale
