/*
 * Tests the places REST front over HTTP against a real local backend, with direct database queries
 * as a second source of truth. The backend is started once for the suite and shared by its tests
 * through static members, so a test must leave it running and its data unchanged. Requests go
 * through get() and post(), or through call() where a test needs its own headers or a raw body,
 * and come back as a status with parsed JSON. The tests cover name and coordinate searches,
 * parallel callers, refused input, keys and a restart.
 */
#include <QUrl>

#include <firebase_testing/emulators.h>
#include <gtest/gtest.h>
#include <places_testing/local_places.h>
#include <algorithm>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace meridale {
namespace {

using nlohmann::json;
using testing::LocalPlaces;

// Values of geoname_id, the field by which the tests recognise a place in an answer.
constexpr std::int64_t kLondon = 2643743;
constexpr std::int64_t kParis = 2988507;

// An answer that is not JSON leaves body as a discarded value, which is neither an array nor an
// object, so the checks on it fail.
struct Answer {
  int status;
  json body;
};

class PlacesBackendTest : public ::testing::Test {
 protected:
  // An exception is kept as text instead of leaving this function, so that SetUp() can fail each
  // test with the script's output. The object stays allocated even then, and TearDownTestSuite()
  // deletes it, which also stops the backend.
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
  void SetUp() override { ASSERT_TRUE(startError.empty()) << startError; }

  using Headers = QList<std::pair<QByteArray, QByteArray>>;

  Headers keyHeaders() const {
    const QByteArray key = QByteArray::fromStdString(places->anonKey());
    return {{"apikey", key}, {"Authorization", "Bearer " + key}};
  }

  // The query is a list of pairs and not a map, so that a test can send the same name twice. An
  // empty list leaves the URL without a query.
  Answer call(const QByteArray& verb, const std::string& procedure,
              const std::vector<std::pair<std::string, std::string>>& query, const QByteArray& body,
              const Headers& headers) const {
    QUrl url(QString::fromStdString(places->restUrl() + "/rest/v1/rpc/" + procedure));
    QByteArray items;
    for (const auto& [name, value] : query) {
      if (!items.isEmpty()) items += '&';
      // Encoding each part by itself keeps characters such as '&', '=' and '%' inside a value from
      // acting as separators: "lond%" is sent as "lond%25" and a NUL as "%00". The result is plain
      // ASCII, so reading it as Latin-1 below loses nothing.
      items += QUrl::toPercentEncoding(QString::fromStdString(name)) + '=' +
               QUrl::toPercentEncoding(QString::fromStdString(value));
    }
    if (!items.isEmpty()) url.setQuery(QString::fromLatin1(items), QUrl::StrictMode);
    const auto answer = testing::httpRequest(verb, url, body, headers);
    // The last argument turns parse exceptions off, so a malformed answer reaches the test's own
    // checks.
    return {answer.status, json::parse(answer.body.toStdString(), nullptr, false)};
  }

  Answer get(const std::string& procedure,
             const std::vector<std::pair<std::string, std::string>>& query) const {
    return call("GET", procedure, query, {}, keyHeaders());
  }

  // Values keep their JSON types here, while get() sends them all as text; the tests use both
  // forms for the same procedures.
  Answer post(const std::string& procedure, const json& body) const {
    return call("POST", procedure, {}, QByteArray::fromStdString(body.dump()), keyHeaders());
  }

  // Keeps the order of the rows, so front() is the place ranked first. An element without a
  // geoname_id makes at() throw, so check the status before calling this on an answer that may be
  // an error.
  static std::vector<std::int64_t> ids(const Answer& answer) {
    std::vector<std::int64_t> found;
    for (const json& row : answer.body) found.push_back(row.at("geoname_id").get<std::int64_t>());
    return found;
  }

  // Asks the database because the rows of an answer carry no population. It throws for an id that
  // is not in the table. Being static, it can be called from a lambda that captures nothing.
  static std::int64_t population(std::int64_t id) {
    const auto rows = places->query("SELECT population FROM places.places WHERE geoname_id = $1",
                                    {std::to_string(id)});
    return std::stoll(*rows.at(0).at(0));
  }

  static inline LocalPlaces* places = nullptr;
  static inline std::string startError;
};

TEST_F(PlacesBackendTest, NameSearchFindsPlacesAsPeopleTypeThem) {
  struct Case {
    std::string text;
    std::int64_t first;
  };
  // "lond" is only a beginning, "sao paulo" and "são paulo" must give the same id, "berlni" has
  // two letters swapped, and "  PARIS " adds capitals and outer spaces.
  const Case cases[] = {
      {"london", kLondon},    {"lond", kLondon},           {"sao paulo", 3448439},
      {"são paulo", 3448439}, {"rio de janeiro", 3451190}, {"new york", 5128581},
      {"berlni", 2950159},    {"paris", kParis},           {"  PARIS ", kParis},
  };
  for (const Case& c : cases) {
    const Answer answer = get("search_geonames", {{"search_text", c.text}, {"max_results", "5"}});
    ASSERT_EQ(answer.status, 200) << c.text;
    // Stops the test here, because front() on an empty list is undefined.
    ASSERT_FALSE(answer.body.empty()) << c.text;
    EXPECT_EQ(ids(answer).front(), c.first) << c.text;
    EXPECT_LE(answer.body.size(), 5u) << c.text;
  }
  // Hyphens and spaces meet: both Saint-Denis of France and of Réunion, whichever is typed.
  for (const std::string text : {"saint-denis", "saint denis", "Saint Denis"}) {
    // Neither place has to come first; both must be among the five rows, for each way of typing
    // the name.
    const auto found = ids(get("search_geonames", {{"search_text", text}, {"max_results", "5"}}));
    EXPECT_NE(std::find(found.begin(), found.end(), 2980916), found.end()) << text;
    EXPECT_NE(std::find(found.begin(), found.end(), 935264), found.end()) << text;
  }
}

TEST_F(PlacesBackendTest, SearchesAtTheSameTimeEachGetTheirOwnAnswer) {
  constexpr int kCallers = 24;
  // Sized before the threads start, and each thread appends only to its own element, so no lock is
  // needed. The elements are read after every thread has been joined.
  std::vector<std::vector<std::int64_t>> found(kCallers);
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.emplace_back([this, i, &found] {
      for (int round = 0; round < 3; ++round) {
        const Answer answer = get(
            "search_geonames", {{"search_text", i % 2 ? "paris" : "london"}, {"max_results", "1"}});
        // A failed request is stored as its negated status, so a 503 would show up as -503 in the
        // comparison below and could not be mistaken for a place.
        found[i].push_back(answer.status == 200 ? ids(answer).at(0) : -answer.status);
      }
    });
  }
  for (auto& caller : callers) caller.join();
  for (int i = 0; i < kCallers; ++i) {
    // Odd callers ask for Paris and even ones for London, three times each. Caller 5 must
    // therefore hold 2988507 three times; a single answer meant for another caller breaks the
    // match.
    EXPECT_EQ(found[i], std::vector<std::int64_t>(3, i % 2 ? kParis : kLondon)) << "caller " << i;
  }
}

TEST_F(PlacesBackendTest, RowsAreGeoNamesPlacesWithCountryNames) {
  const Answer answer = get("search_geonames", {{"search_text", "london"}, {"max_results", "1"}});
  ASSERT_EQ(answer.status, 200);
  ASSERT_EQ(answer.body.size(), 1u);
  const json& row = answer.body[0];
  // The JSON library keeps object keys sorted, so the order in which they were sent does not
  // matter, but a missing or additional field fails the comparison.
  std::vector<std::string> keys;
  for (const auto& [key, value] : row.items()) keys.push_back(key);
  // In key order: the reader takes them by name.
  EXPECT_EQ(keys, (std::vector<std::string>{"alternate_names", "country", "country_code",
                                            "geoname_id", "intermediate_names", "latitude",
                                            "longitude", "name", "timezone"}));
  EXPECT_EQ(row["name"], "London");
  EXPECT_EQ(row["country"], "United Kingdom");
  EXPECT_EQ(row["country_code"], "GB");
  // The tolerance allows for floating-point rounding only; a coordinate cut to four decimals would
  // fail.
  EXPECT_NEAR(row["latitude"].get<double>(), 51.50853, 1e-9);
  EXPECT_NEAR(row["longitude"].get<double>(), -0.12574, 1e-9);
  EXPECT_EQ(row["timezone"], "Europe/London");
  EXPECT_TRUE(row["alternate_names"].is_array());
  EXPECT_NE(std::find(row["alternate_names"].begin(), row["alternate_names"].end(), "Londres"),
            row["alternate_names"].end());
  EXPECT_EQ(row["intermediate_names"], json::array());
}

TEST_F(PlacesBackendTest, CoordinatesGiveThePlaceThePointIsIn) {
  // The Eiffel Tower: nearer suburbs' centres, but inside Paris.
  const Answer eiffel = post("search_geonames_from_coordinates",
                             {{"lat", 48.8584}, {"lon", 2.2945}, {"limit_count", 5}});
  ASSERT_EQ(eiffel.status, 200);
  ASSERT_EQ(eiffel.body.size(), 5u);
  EXPECT_EQ(ids(eiffel).front(), kParis);
  // Central London, and a point at sea still gives the nearest places.
  const Answer london = get("search_geonames_from_coordinates",
                            {{"lat", "51.5074"}, {"lon", "-0.1278"}, {"limit_count", "3"}});
  // Sent as texts in a GET query this time, where the Paris request used JSON numbers.
  ASSERT_EQ(london.status, 200);
  EXPECT_EQ(ids(london).front(), kLondon);
  const Answer sea =
      post("search_geonames_from_coordinates", {{"lat", 0}, {"lon", -30}, {"limit_count", 2}});
  ASSERT_EQ(sea.status, 200);
  // Both requested rows must come back, so a limit on the distance would fail here.
  EXPECT_EQ(sea.body.size(), 2u);
}

TEST_F(PlacesBackendTest, LiteFormsHoldOnlyPlacesOfFifteenThousandOrMore) {
  // In the middle of France the nearest places are villages; the lite search skips them.
  const json centre = {{"lat", 46.0}, {"lon", 2.0}, {"limit_count", 10}};
  const Answer full = post("search_geonames_from_coordinates", centre);
  const Answer lite = post("search_geonames_from_coordinates_lite", centre);
  ASSERT_EQ(full.status, 200);
  ASSERT_EQ(lite.status, 200);
  const auto fullIds = ids(full);
  // Shows that the full search does return places under 15000 around this point. Without that, the
  // lite search could pass below without filtering anything.
  EXPECT_TRUE(std::any_of(fullIds.begin(), fullIds.end(),
                          [](std::int64_t id) { return population(id) < 15000; }));
  // Starts with the coordinate results and then gathers those of the name searches, so one loop
  // checks both lite forms. Repeated ids only cost another query.
  std::vector<std::int64_t> found = ids(lite);
  for (const std::string text : {"saint", "london", "berlni", "san"}) {
    const Answer answer =
        get("search_geonames_lite", {{"search_text", text}, {"max_results", "20"}});
    ASSERT_EQ(answer.status, 200) << text;
    EXPECT_FALSE(answer.body.empty()) << text;
    for (const auto id : ids(answer)) found.push_back(id);
  }
  // With no ids the loop below would pass without checking a single place.
  ASSERT_FALSE(found.empty());
  for (const auto id : found) EXPECT_GE(population(id), 15000) << id;
  // The filter must not cost the lite form its ranking: London still comes first.
  EXPECT_EQ(ids(get("search_geonames_lite", {{"search_text", "london"}, {"max_results", "1"}})),
            std::vector<std::int64_t>{kLondon});
}

TEST_F(PlacesBackendTest, BadInputGetsAClearAnswer) {
  struct Case {
    const char* name;
    QByteArray verb;
    std::string procedure;
    std::vector<std::pair<std::string, std::string>> query;
    QByteArray body;
    int status;
    std::string message;  // part of the answer's message; "[]": no rows; empty: any rows
  };
  // The two lengths on either side of the limit: 200 characters are accepted, 201 are refused.
  const std::string longest(200, 'a');
  const std::string tooLong(201, 'a');
  // Limits are tested just outside the range, as with 0 and 101 for max_results. "NaN" and null
  // get the range message, while "north" fails earlier as not being a number. The NUL texts are
  // built with an explicit length, 8 for "london", the NUL and "x", because a plain literal would
  // end at the NUL. Several cases leave out max_results or limit_count, which are optional.
  const Case cases[] = {
      {"empty text",
       "GET",
       "search_geonames",
       {{"search_text", ""}, {"max_results", "5"}},
       {},
       200,
       "[]"},
      {"white space",
       "GET",
       "search_geonames_lite",
       {{"search_text", " \t\n "}, {"max_results", "5"}},
       {},
       200,
       "[]"},
      {"only punctuation", "GET", "search_geonames", {{"search_text", "-- ;"}}, {}, 200, "[]"},
      {"200 characters", "GET", "search_geonames", {{"search_text", longest}}, {}, 200, ""},
      {"201 characters",
       "GET",
       "search_geonames",
       {{"search_text", tooLong}},
       {},
       400,
       "at most 200 characters"},
      {"no results wanted",
       "GET",
       "search_geonames",
       {{"search_text", "x"}, {"max_results", "0"}},
       {},
       400,
       "max_results must be between 1 and 100"},
      {"too many results",
       "POST",
       "search_geonames_lite",
       {},
       R"({"search_text":"x","max_results":101})",
       400,
       "max_results must be between 1 and 100"},
      {"results not a number",
       "GET",
       "search_geonames",
       {{"search_text", "x"}, {"max_results", "ten"}},
       {},
       400,
       "integer"},
      {"latitude over 90",
       "POST",
       "search_geonames_from_coordinates",
       {},
       R"({"lat":90.5,"lon":0,"limit_count":1})",
       400,
       "lat must be between -90 and 90"},
      {"longitude under -180",
       "POST",
       "search_geonames_from_coordinates_lite",
       {},
       R"({"lat":0,"lon":-180.5,"limit_count":1})",
       400,
       "lon must be between -180 and 180"},
      {"latitude not a number",
       "GET",
       "search_geonames_from_coordinates",
       {{"lat", "NaN"}, {"lon", "0"}},
       {},
       400,
       "lat must be between -90 and 90"},
      {"latitude a word",
       "POST",
       "search_geonames_from_coordinates",
       {},
       R"({"lat":"north","lon":0})",
       400,
       "double precision"},
      {"latitude null",
       "POST",
       "search_geonames_from_coordinates",
       {},
       R"({"lat":null,"lon":0})",
       400,
       "lat must be between -90 and 90"},
      {"latitude an object",
       "POST",
       "search_geonames_from_coordinates",
       {},
       R"({"lat":{},"lon":0})",
       400,
       "must be a text, a number or null"},
      {"missing text",
       "GET",
       "search_geonames",
       {{"max_results", "5"}},
       {},
       400,
       "Missing parameter \"search_text\""},
      {"unknown parameter",
       "GET",
       "search_geonames",
       {{"search_text", "x"}, {"limit", "5"}},
       {},
       400,
       "Unknown parameter \"limit\""},
      {"parameter twice",
       "GET",
       "search_geonames",
       {{"search_text", "x"}, {"search_text", "y"}},
       {},
       400,
       "more than once"},
      {"NUL in a query text",
       "GET",
       "search_geonames",
       {{"search_text", std::string("london\0x", 8)}},
       {},
       400,
       "Parameter \"search_text\" must not contain a NUL character"},
      {"NUL in a body text",
       "POST",
       "search_geonames_lite",
       {},
       R"({"search_text":"par\u0000is"})",
       400,
       "Parameter \"search_text\" must not contain a NUL character"},
      {"NUL in a number",
       "GET",
       "search_geonames",
       {{"search_text", "x"}, {"max_results", std::string("5\0", 2)}},
       {},
       400,
       "Parameter \"max_results\" must not contain a NUL character"},
      {"body not an object", "POST", "search_geonames", {}, "[1,2]", 400, "JSON object"},
      {"body not JSON", "POST", "search_geonames", {}, "search_text=x", 400, "JSON object"},
      {"another procedure", "POST", "pg_sleep", {}, R"({"seconds":1})", 404, "No such procedure"},
      {"a table", "GET", "places", {}, {}, 404, "No such procedure"},
  };
  // Uses call() directly because post() can only send valid JSON, and some bodies here are
  // deliberately not. The checks are EXPECTs, so one failing case does not hide the ones after it.
  for (const Case& c : cases) {
    const Answer answer = call(c.verb, c.procedure, c.query, c.body, keyHeaders());
    EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.body.dump();
    if (c.message == "[]") {
      EXPECT_EQ(answer.body, json::array()) << c.name;
    } else if (c.message.empty()) {
      EXPECT_TRUE(answer.body.is_array()) << c.name;
    } else {
      // Only a part of the message is compared. An object without a message yields an empty text,
      // in which nothing is found, so the case fails and prints the body.
      EXPECT_NE(answer.body.value("message", "").find(c.message), std::string::npos)
          << c.name << ": " << answer.body.dump();
    }
  }
}

TEST_F(PlacesBackendTest, OnlyTheAnonymousKeyIsAccepted) {
  const QByteArray key = QByteArray::fromStdString(places->anonKey());
  // The key with an added "x" would pass a comparison of beginnings only. The last two entries
  // show that a right apikey does not make up for a wrong Authorization, nor a right Authorization
  // for a missing apikey.
  const Headers refused[] = {
      {},
      {{"apikey", "wrong"}, {"Authorization", "Bearer wrong"}},
      {{"apikey", key + "x"}},
      {{"apikey", key}, {"Authorization", "Bearer other"}},
      {{"Authorization", "Bearer " + key}},
  };
  for (const Headers& headers : refused) {
    const Answer answer = call("GET", "search_geonames", {{"search_text", "london"}}, {}, headers);
    EXPECT_EQ(answer.status, 401);
    EXPECT_EQ(answer.body.value("message", ""), "Invalid API key");
  }
  // Authorization may be left out altogether when apikey is right.
  EXPECT_EQ(
      call("GET", "search_geonames", {{"search_text", "london"}}, {}, {{"apikey", key}}).status,
      200);
}

TEST_F(PlacesBackendTest, NothingACallerSendsChangesWhatRuns) {
  // Counts through the direct database connection, so the check does not depend on the front it is
  // testing.
  const auto count = [] { return places->query("SELECT count(*) FROM places.places").at(0).at(0); };
  const auto before = count();
  // Quotes, backslashes, a placeholder and wildcards must all count as text to search for: each
  // gives status 200 and an array, which may be empty.
  for (const std::string text : {"'; DROP TABLE places.places; --", "london') OR 1=1 --",
                                 "x\\'; SELECT pg_sleep(1); --", "%", "_", "\\", "$1", "london%"}) {
    const Answer answer = get("search_geonames", {{"search_text", text}, {"max_results", "5"}});
    EXPECT_EQ(answer.status, 200) << text << ": " << answer.body.dump();
    EXPECT_TRUE(answer.body.is_array()) << text;
  }
  // A parameter name is never spliced either: it must be one of the procedure's own.
  const Answer named =
      post("search_geonames",
           {{"search_text", "x"}, {"max_results => 1); DROP TABLE places.places; --", 1}});
  EXPECT_EQ(named.status, 400);
  // Compared after all the requests above. Had the table been dropped, query() would throw and the
  // test would fail as well.
  EXPECT_EQ(count(), before);
  // Wildcards of LIKE are plain punctuation here.
  EXPECT_EQ(get("search_geonames", {{"search_text", "%"}}).body, json::array());
  // The '%' is ignored and "lond" still finds London, whereas "%" alone leaves nothing to search
  // for and gives no rows.
  EXPECT_EQ(ids(get("search_geonames", {{"search_text", "lond%"}, {"max_results", "1"}})),
            std::vector<std::int64_t>{kLondon});
}

// Restarts the backend that the suite shares. This does not disturb the other tests, whatever
// their order, because restart() keeps the ports and the key.
TEST_F(PlacesBackendTest, DataIsLoadedOncePerFolder) {
  const auto before = places->query("SELECT count(*) FROM places.place_names").at(0).at(0);
  const QString output = places->restart();
  // The output is that of the second start alone, so either phrase would mean that work of the
  // first start was done again.
  EXPECT_FALSE(output.contains("loading")) << output.toStdString();
  EXPECT_FALSE(output.contains("places: applied")) << output.toStdString();
  // An equal count also rules out names that were lost, or added a second time without any
  // message.
  EXPECT_EQ(places->query("SELECT count(*) FROM places.place_names").at(0).at(0), before);
  EXPECT_EQ(get("search_geonames", {{"search_text", "london"}, {"max_results", "1"}}).status, 200);
}

}  // namespace
}  // namespace meridale
