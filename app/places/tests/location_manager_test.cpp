/*
 * Tests how LocationManager takes in configurations and runs searches, with the configuration
 * document played by hand and the database by a local HTTP fake. Configurations come in by four
 * routes: the cache at init, the live document, a one-off fetch and a direct call to
 * onConfigsChanged. Tests then look at the clients in force, the cached JSON, the change signal
 * and the log. Search tests follow the requests to FakePlaceDatabase, or use a client that
 * withholds its answer to force a timeout.
 */
#include <QCoroFuture>
#include <QPromise>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <test_support/event_loop.h>
#include <test_support/run_task.h>

#include <stdexcept>

#include <places/location_manager.h>
#include <places/supabase_geo_names_client.h>
#include <tazel_storage/shared_preferences_backend.h>
#include <tazel_storage/tazel_storage.h>

#include <tazel_logger_testing/log_recorder.h>
#include "fake_place_database.h"

namespace meridale {
namespace {

using testing::FakePlaceDatabase;
using testing::runTask;

// The configuration document, played by the test.
class FakeConfigsDocument final : public ConfigsDocument {
 public:
  // Filled by listen; a test calls it to deliver a snapshot, which it can do only after the
  // manager has subscribed.
  std::function<void(const Data&)> onSnapshot;
  std::function<void(std::exception_ptr)> onError;
  bool cancelled = false;
  // What get returns; without a value it stands for a document that does not exist.
  Data stored;
  bool failReads = false;
  // Affects the switch-off only; failEnableOnce covers the switch-on.
  bool failNetwork = false;
  bool failEnableOnce = false;
  int reads = 0;
  // Switches in the order asked for, including those that then fail.
  std::vector<std::string> network;

  Subscription listen(std::function<void(const Data&)> snapshot,
                      std::function<void(std::exception_ptr)> error) override {
    onSnapshot = std::move(snapshot);
    onError = std::move(error);
    // The callback runs when the subscription is cancelled, which lets a test see whether the
    // manager let go of the document.
    return Subscription([this] { cancelled = true; });
  }
  QCoro::Task<Data> get() override {
    ++reads;
    // Thrown inside a coroutine, so the failure reaches the caller when it awaits the task, not at
    // the call itself.
    if (failReads) throw std::runtime_error("unavailable");
    co_return Data(stored);  // a copy: the task would move from a member
  }
  QCoro::Task<void> disableNetwork() override {
    network.push_back("off");
    if (failNetwork) throw std::runtime_error("network switch failed");
    co_return;
  }
  QCoro::Task<void> enableNetwork() override {
    network.push_back("on");
    if (failEnableOnce) {
      // Cleared before the throw, so the next switch-on succeeds.
      failEnableOnce = false;
      throw std::runtime_error("switch-on failed");
    }
    co_return;
  }
};

// A search client that answers only when released.
class SilentClient final : public GeoNamesClient {
 public:
  // The promise is started here so that its future counts as running until release finishes it.
  SilentClient() { gate_->start(); }
  void release() { gate_->finish(); }

  QCoro::Task<GeoNameList> searchByName(std::string, int) override { return wait(gate_); }
  QCoro::Task<GeoNameList> searchByCoordinates(int, double, double) override { return wait(gate_); }

 private:
  // Static, with the gate passed by value: a search abandoned by a timeout may resume late, and
  // the shared pointer keeps the promise alive until then.
  static QCoro::Task<GeoNameList> wait(std::shared_ptr<QPromise<void>> gate) {
    co_await gate->future();
    co_return GeoNameList{};
  }
  std::shared_ptr<QPromise<void>> gate_ = std::make_shared<QPromise<void>>();
};

// An id such as "nowhere" gives a configuration that parses but points at no entry. The suffix
// changes both keys, so "-2" turns "lite-secret" into "lite-secret-2". Both keys contain "secret",
// the word the log test searches for.
Json configsJson(const std::string& url, const std::string& liteId = "eu-lite",
                 const std::string& allId = "eu-all", const std::string& suffix = "") {
  return {{"liteId", liteId},
          {"allId", allId},
          {"configs",
           {{"eu-lite", {{"url", url}, {"anonKey", "lite-secret" + suffix}, {"id", "eu-lite"}}},
            {"eu-all", {{"url", url}, {"anonKey", "all-secret" + suffix}, {"id", "eu-all"}}}}},
          {"lastUpdated", 1700000000000}};
}

// A client of another type throws std::bad_cast and fails the test. The reference owns nothing, so
// something else, here the manager, has to keep the client alive.
const SupabaseGeoNamesClient& supabase(const std::shared_ptr<GeoNamesClient>& client) {
  return dynamic_cast<const SupabaseGeoNamesClient&>(*client);
}

class LocationManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TazelStorage::close();
    TazelStorage::init(std::make_shared<SharedPreferencesBackend>(PreferencesStore::inMemory()));
    log = testing::LogRecorder::install();
  }
  void TearDown() override {
    TazelStorage::close();
    TazelLogger::resetForTesting();
  }

  // Reads the same storage key the manager uses for its cache.
  std::optional<Json> cached() { return TazelStorage::instance().getJson("database_configs"); }

  FakePlaceDatabase database;
  std::shared_ptr<FakeConfigsDocument> document = std::make_shared<FakeConfigsDocument>();
  // Members are built before SetUp opens the storage, so constructing the manager must not depend
  // on it; the cache is read in init.
  LocationManager manager{document};
  // Declared after the manager because it watches the manager's signal from construction on.
  QSignalSpy notified{&manager, &LocationManager::changed};
  std::shared_ptr<testing::LogRecorder> log;
};

TEST_F(LocationManagerTest, BeforeAnyConfigurationBothSearchesUseTheSelfHostedFullProcedures) {
  EXPECT_FALSE(manager.serverConfigs());
  // Supplies the expected address, so the test does not depend on what the build settings contain.
  const SelfHostedSupabaseGeoNamesClient selfHosted;
  for (const auto* client : {&supabase(manager.liteClient()), &supabase(manager.fullClient())}) {
    EXPECT_EQ(client->searchProcedure(), "search_geonames");
    EXPECT_EQ(client->coordinatesProcedure(), "search_geonames_from_coordinates");
    EXPECT_FALSE(client->configId());
    EXPECT_EQ(client->client()->url(), selfHosted.client()->url());
  }
}

TEST_F(LocationManagerTest, ACachedConfigurationIsInForceWhenInitReturns) {
  // Written before init, which is the step that reads the cache.
  TazelStorage::instance().setJson("database_configs", configsJson(database.url()));
  runTask(manager.init());

  ASSERT_TRUE(manager.serverConfigs());
  EXPECT_EQ(manager.serverConfigs()->liteId(), "eu-lite");
  EXPECT_TRUE(document->onSnapshot) << "the live document is followed";
  EXPECT_EQ(supabase(manager.liteClient()).searchProcedure(), "search_geonames_lite");
  EXPECT_EQ(supabase(manager.liteClient()).configId(), "eu-lite");
  EXPECT_EQ(supabase(manager.fullClient()).searchProcedure(), "search_geonames");
  EXPECT_EQ(supabase(manager.fullClient()).configId(), "eu-all");
}

TEST_F(LocationManagerTest, AnUnreadableCacheIsLoggedAndStartUpGoesOn) {
  // A number where the id should be text makes the cached document unreadable.
  TazelStorage::instance().setJson("database_configs", Json{{"liteId", 4}});
  runTask(manager.init());
  EXPECT_FALSE(manager.serverConfigs());
  EXPECT_EQ(log->messages(LogLevel::error),
            std::vector<std::string>{"Error parsing cached configs"});
  // Following the live document must still begin, since that is how a good configuration can
  // arrive later.
  EXPECT_TRUE(document->onSnapshot);
}

TEST_F(LocationManagerTest, EveryLiveConfigurationIsAppliedCachedAndAnnounced) {
  runTask(manager.init());
  document->onSnapshot(std::nullopt);  // no document yet
  EXPECT_EQ(notified.count(), 0);

  const Json configs = configsJson(database.url());
  document->onSnapshot(configs);
  document->onSnapshot(configs);  // the same again still rebuilds
  EXPECT_EQ(notified.count(), 2);
  EXPECT_EQ(cached(), configs);
  EXPECT_EQ(manager.serverConfigs()->toJson(), configs);

  // A broken document or a stream failure is logged; the subscription stays.
  document->onSnapshot(Json{{"liteId", "eu-lite"}});
  document->onError(std::make_exception_ptr(std::runtime_error("permission-denied")));
  EXPECT_EQ(log->messages(LogLevel::error),
            (std::vector<std::string>{"Error on the database configs stream",
                                      "Error on the database configs stream"}));
  EXPECT_FALSE(document->cancelled);
  // The unreadable document must not overwrite the last good cache entry.
  EXPECT_EQ(cached(), configs);

  manager.dispose();
  EXPECT_TRUE(document->cancelled);
}

TEST_F(LocationManagerTest, TheConfigurationLogNeverShowsItsKeys) {
  runTask(manager.onConfigsChanged(SupabaseConfigs::fromJson(configsJson(database.url()))));
  const std::string text = log->all();
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  const auto lines = log->messages(LogLevel::info);
  ASSERT_EQ(lines.size(), 2u);
  // rfind with position 0 tests for a prefix: it gives 0 when the line starts with the text and
  // npos otherwise.
  EXPECT_EQ(lines[0].rfind("Configs updated: ", 0), 0u);
  EXPECT_NE(lines[0].find(database.url()), std::string::npos);
  EXPECT_EQ(lines[1], "Clients updated: lite=eu-lite, all=eu-all");
}

// An id without an entry must be found out before anything is replaced, so that clients,
// configuration and cache keep belonging together.
TEST_F(LocationManagerTest, AConfigurationMissingAnEndpointChangesNothing) {
  const SupabaseConfigs good = SupabaseConfigs::fromJson(configsJson(database.url()));
  runTask(manager.onConfigsChanged(good));
  const auto lite = manager.liteClient();
  const auto full = manager.fullClient();
  // Each case has one bad id and one good one. The address and keys differ from the good
  // configuration too, so even a half-applied change would show.
  for (const Json& bad : {configsJson("http://other", "nowhere", "eu-all", "-2"),
                          configsJson("http://other", "eu-lite", "nowhere", "-2")}) {
    EXPECT_THROW(runTask(manager.onConfigsChanged(SupabaseConfigs::fromJson(bad))),
                 std::out_of_range)
        << bad.dump();
    // Compares pointers: the very same client has to remain, not an equal one built anew.
    EXPECT_EQ(manager.liteClient(), lite) << bad.dump();
    EXPECT_EQ(manager.fullClient(), full) << bad.dump();
    EXPECT_EQ(manager.serverConfigs(), good) << bad.dump();
    EXPECT_EQ(cached(), good.toJson()) << bad.dump();
  }
  // The one signal comes from the good configuration; the two refused ones announce nothing.
  EXPECT_EQ(notified.count(), 1);

  // From the live document the failure is logged, never thrown.
  runTask(manager.init());
  // This document parses but cannot be applied, which has its own message, distinct from the one
  // for an unreadable document.
  document->onSnapshot(configsJson("http://other", "nowhere"));
  EXPECT_EQ(log->messages(LogLevel::error),
            std::vector<std::string>{"Error applying database configs"});
  EXPECT_EQ(manager.serverConfigs(), good);
}

TEST_F(LocationManagerTest, SearchesGoToTheirEndpointsProcedures) {
  database.answers["search_geonames_lite"].body = {FakePlaceDatabase::london()};
  database.answers["search_geonames"].body = {FakePlaceDatabase::london(),
                                              FakePlaceDatabase::londonOntario()};
  database.answers["search_geonames_from_coordinates"].body = {FakePlaceDatabase::london()};
  runTask(manager.onConfigsChanged(SupabaseConfigs::fromJson(configsJson(database.url()))));
  // Drops the lines written while the configuration was applied, so the indexes below count from
  // the first search.
  log->entries.clear();

  EXPECT_EQ(runTask(manager.search(" London", 5, SearchSourceMode::lite)).size(), 1u);
  EXPECT_EQ(runTask(manager.search("London", 5, SearchSourceMode::full)).size(), 2u);
  // Takes no mode and goes to the full endpoint, as the key of the third call shows.
  EXPECT_EQ(runTask(manager.searchByCoordinates(2, 51.50853, -0.12574)).size(), 1u);

  ASSERT_EQ(database.calls.size(), 3u);
  EXPECT_EQ(database.calls[0].procedure, "search_geonames_lite");
  EXPECT_EQ(database.calls[0].apikey, "lite-secret");
  EXPECT_EQ(database.calls[1].procedure, "search_geonames");
  EXPECT_EQ(database.calls[1].apikey, "all-secret");
  EXPECT_EQ(database.calls[2].procedure, "search_geonames_from_coordinates");
  EXPECT_EQ(database.calls[2].apikey, "all-secret");

  const auto info = log->messages(LogLevel::info);
  // Three searches with a start and a completion line each give six.
  ASSERT_EQ(info.size(), 6u);
  EXPECT_EQ(info[0], "[Lite] Searching for \" London\"");
  // Only the beginning is compared because the elapsed time that follows varies.
  EXPECT_EQ(info[1].rfind("[Lite] Search for \" London\" complete (", 0), 0u) << info[1];
  EXPECT_EQ(info[2], "[Full] Searching for \"London\"");
  EXPECT_EQ(info[4], "[Full] Searching for coordinates 51.50853, -0.12574");
  EXPECT_EQ(info[5].rfind("[Full] Search for coordinates 51.50853, -0.12574 complete (", 0), 0u)
      << info[5];
}

TEST_F(LocationManagerTest, SearchFailuresGiveEmptyListsAndAreLogged) {
  Json badRow = FakePlaceDatabase::london();
  badRow["geoname_id"] = "x";
  // One readable row beside a broken one: the whole search yields an empty list, not the single
  // good place.
  database.answers["search_geonames_lite"].body = {FakePlaceDatabase::london(), badRow};
  database.answers["search_geonames_from_coordinates"].status =
      QHttpServerResponse::StatusCode::InternalServerError;
  runTask(manager.onConfigsChanged(SupabaseConfigs::fromJson(configsJson(database.url()))));

  EXPECT_TRUE(runTask(manager.search("london", 5, SearchSourceMode::lite)).empty());
  EXPECT_TRUE(runTask(manager.searchByCoordinates(2, 1, 2)).empty());

  auto silent = std::make_shared<SilentClient>();
  manager.setClientsForTesting(silent, silent);
  // The client does not answer before release, so even one millisecond is enough to end the search
  // by timeout.
  manager.setTimeouts({.search = std::chrono::milliseconds(1)});
  EXPECT_TRUE(runTask(manager.search("london", 5, SearchSourceMode::full)).empty());
  // Lets the abandoned search finish, and draining the events gives it the chance to resume before
  // the test's objects go away.
  silent->release();
  testing::drainEvents();

  EXPECT_EQ(log->messages(LogLevel::error),
            (std::vector<std::string>{"[Lite] Error fetching geonames",
                                      "[Full] Error fetching geonames for coordinates",
                                      "[Full] Error fetching geonames"}));
  EXPECT_NE(log->all().find("TimeoutException"), std::string::npos);
  int completions = 0;
  // Adds 1 for each line containing the text, so the three failed searches have to give 3.
  for (const auto& line : log->messages(LogLevel::info))
    completions += line.find(" complete (") != std::string::npos;
  EXPECT_EQ(completions, 3) << "the elapsed time is logged in every case";
}

TEST_F(LocationManagerTest, ASearchKeepsTheClientItStartedWith) {
  FakePlaceDatabase next;
  database.answers["search_geonames"].body = {FakePlaceDatabase::london()};
  runTask(manager.onConfigsChanged(SupabaseConfigs::fromJson(configsJson(database.url()))));
  // The task starts running at the call and has picked its client by the time it first suspends,
  // so the change of configuration below comes while it is under way.
  auto running = manager.search("london", 5, SearchSourceMode::full);
  runTask(manager.onConfigsChanged(SupabaseConfigs::fromJson(configsJson(next.url()))));
  EXPECT_EQ(runTask(std::move(running)).size(), 1u);
  EXPECT_EQ(database.calls.size(), 1u);
  // Had the search looked up its client again after the change, the request would have landed
  // here.
  EXPECT_TRUE(next.calls.empty());
}

TEST_F(LocationManagerTest, FetchingOnceAppliesTheDocumentOrSaysWhyNot) {
  // Not there, unreadable, or incomplete: no configuration.
  EXPECT_FALSE(runTask(manager.fetchConfigsOnce()));
  // The network is switched off and on again even though the read then finds no document.
  EXPECT_EQ(document->network, (std::vector<std::string>{"off", "on"}));
  document->failReads = true;
  // With the switch-off failing as well, the fetch still goes on to read, hence two warnings: one
  // for the cycle, one for the read.
  document->failNetwork = true;
  EXPECT_FALSE(runTask(manager.fetchConfigsOnce()));
  EXPECT_EQ(log->messages(LogLevel::warning),
            (std::vector<std::string>{"Could not cycle the Firestore network state before the "
                                      "retry",
                                      "Could not fetch database configs (offline?)"}));
  EXPECT_NE(log->all().find("unavailable"), std::string::npos);
  document->failReads = false;
  document->failNetwork = false;
  // Readable, but its lite id has no entry, so applying it fails and the fetch reports false.
  document->stored = configsJson(database.url(), "nowhere");
  EXPECT_FALSE(runTask(manager.fetchConfigsOnce()));
  EXPECT_FALSE(manager.serverConfigs());

  document->stored = configsJson(database.url());
  EXPECT_TRUE(runTask(manager.fetchConfigsOnce()));
  EXPECT_EQ(manager.serverConfigs()->toJson(), *document->stored);
  // The three failed fetches announced nothing; only the applied document did.
  EXPECT_EQ(notified.count(), 1);

  // Known already: nothing is asked of the network.
  const int reads = document->reads;
  const auto cycles = document->network.size();
  EXPECT_TRUE(runTask(manager.fetchConfigsOnce()));
  EXPECT_EQ(document->reads, reads);
  EXPECT_EQ(document->network.size(), cycles);
}

TEST_F(LocationManagerTest, AFailedSwitchOnIsTriedAgainSoTheDatabaseStaysOnline) {
  document->failEnableOnce = true;
  document->stored = configsJson(database.url());
  EXPECT_TRUE(runTask(manager.fetchConfigsOnce()));
  // Gives a retry that is still pending the chance to run before the switches are compared.
  testing::drainEvents();
  // The first "on" is the failed attempt and the second the retry; without it the database would
  // stay offline after a successful fetch.
  EXPECT_EQ(document->network, (std::vector<std::string>{"off", "on", "on"}));
}

}  // namespace
}  // namespace meridale
