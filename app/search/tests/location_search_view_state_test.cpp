#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <box_store/box.h>
#include <box_store/box_store.h>
#include <core/location/country_model.h>
#include <core/location/timezone_model.h>
#include <places/location_manager.h>
#include <search/place_search.h>
#include <search/search_view_services.h>
#include <state/view_scope.h>
#include <tazel_logger/tazel_logger.h>
#include <tazel_logger_testing/log_recorder.h>
#include <test_support/event_loop.h>

#include "l10n/localization_scope.h"
#include "l10n/localizations_delegate.h"
#include "search/location_search_view_state.h"
#include "support/search_fakes.h"

namespace meridale {
namespace {

using testing::FakePlaceClient;
using testing::ManualDebouncer;
using testing::places;

class LocationSearchViewStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log = testing::LogRecorder::install();
    english.setLocale(AppLocale("en"));
    manager = std::make_unique<LocationManager>(nullptr);
    manager->setClientsForTesting(lite, full);
    // The program's services, as views made without an owner's find them.
    views.provide(SearchViewServices{
        .placeSearch = std::make_shared<LocationManagerPlaceSearch>(manager.get()),
        .settings = &boxes->openBox("settings")});
    views.install();
  }
  void TearDown() override { TazelLogger::resetForTesting(); }
  // The pages read their texts from the scope above them, as under the program's root.
  LocalizationScope english{appLocalizationsDelegates()};
  std::unique_ptr<BoxStore> boxes = BoxStore::inMemory();
  ViewScope views;

  std::unique_ptr<LocationSearchViewState> open(LocationValue location = {}, QString text = {}) {
    auto view = std::make_unique<LocationSearchViewState>();
    view->setParent(&english);
    auto manual = std::make_unique<ManualDebouncer>();
    debouncer = manual.get();
    view->setDebouncer(std::move(manual));
    view->setLocationManager(manager.get());
    view->setStatistic([this](const std::string& term) { stats.push_back(term); });
    view->setLocation(location);
    view->setInitialSearchText(text);
    QObject::connect(view.get(), &LocationSearchViewState::locationSelected,
                     [this](const LocationValue& chosen) { reported.push_back(chosen); });
    view->start();
    return view;
  }

  // Types a query and lets the pause after it pass.
  void type(LocationSearchViewState& view, const QString& text) {
    view.textEdited(text);
    debouncer->fire();
    testing::drainEvents();
  }

  static std::vector<QString> kinds(LocationSearchViewState& view) {
    std::vector<QString> out;
    for (const auto& row : view.rowsModel()->rows()) out.push_back(row.kind);
    return out;
  }
  static std::vector<QString> titles(LocationSearchViewState& view) {
    std::vector<QString> out;
    for (const auto& row : view.rowsModel()->rows())
      if (row.result) out.push_back(row.result->title());
    return out;
  }
  static LocationResult* firstOfKind(LocationSearchViewState& view, const QString& kind) {
    for (const auto& row : view.rowsModel()->rows())
      if (row.result && row.result->kind() == kind) return row.result;
    return nullptr;
  }

  std::shared_ptr<testing::LogRecorder> log;
  std::shared_ptr<FakePlaceClient> lite = std::make_shared<FakePlaceClient>();
  std::shared_ptr<FakePlaceClient> full = std::make_shared<FakePlaceClient>();
  std::unique_ptr<LocationManager> manager;
  ManualDebouncer* debouncer = nullptr;
  std::vector<std::string> stats;
  std::vector<LocationValue> reported;
};

TEST_F(LocationSearchViewStateTest, AnOlderAnswerNeverReplacesTheResultsOfNewerText) {
  auto view = open();
  type(*view, "par");
  type(*view, "pari");
  ASSERT_EQ(full->pending.size(), 2u);
  full->replyLast(places(1, "Paris"));
  testing::drainEvents();
  full->reply(places(1, "Parma"));
  testing::drainEvents();
  EXPECT_EQ(view->operationName(), "success");
  const auto shown = titles(*view);
  EXPECT_NE(std::ranges::find(shown, "Paris1"), shown.end());
  EXPECT_EQ(std::ranges::find(shown, "Parma1"), shown.end());
}

TEST_F(LocationSearchViewStateTest, WhichQueriesGoOnline) {
  struct Case {
    const char* typed;
    const char* sent;  // name sent, "" for none
    std::optional<std::pair<double, double>> coordinates;
  };
  const std::vector<Case> cases{
      {"ab", "", std::nullopt},  // too short: local only, the statistic still goes
      {"UTC+5", "", std::nullopt},
      {"est+2", "", std::nullopt},
      {"pst -3", "", std::nullopt},
      {"UTC+5:30", "", std::nullopt},
      {"+5:45", "", std::nullopt},
      {"-33.9, 18.4", "", std::pair{-33.9, 18.4}},
      {"Baden-Baden", "baden-baden", std::nullopt},
      {"Aix-en-Provence", "aix-en-provence", std::nullopt},
      {"paris", "paris", std::nullopt},
  };
  full->autoReply = GeoNameList{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    full->calls.clear();
    stats.clear();
    auto view = open();
    type(*view, c.typed);
    EXPECT_EQ(stats, std::vector<std::string>{QString(c.typed).toLower().toStdString()});
    const bool online = *c.sent != '\0' || c.coordinates;
    ASSERT_EQ(full->calls.size(), online ? 1u : 0u);
    if (online) {
      EXPECT_EQ(full->calls[0].text, c.sent);
      EXPECT_EQ(full->calls[0].coordinates, c.coordinates);
      EXPECT_EQ(full->calls[0].limit, 20);
    }
    EXPECT_TRUE(lite->calls.empty());
    EXPECT_EQ(view->operationName(), "success");
  }
}

// What a user types for a place they know by its offset or an old zone name, and what the view
// shows first. Offsets with minutes read as two numbers, yet they are offsets: answered from the
// program's own data, never sent as coordinates.
TEST_F(LocationSearchViewStateTest, TypedQueriesAndTheirFirstResult) {
  struct Case {
    const char* typed;
    const char* title;     // the first tile's title
    const char* subtitle;  // and its subtitle
    bool online;           // whether the query goes to the place search
  };
  const std::vector<Case> cases{
      {"UTC+5:30", "UTC+5:30", "From UTC+05:30", false},
      {"utc-3:30", "UTC-3:30", "From UTC-03:30", false},
      {"gmt+9:30", "GMT+9:30", "From UTC+09:30", false},
      {"+5:45", "UTC+5:45", "From UTC+05:45", false},
      {"UTC+5.5", "UTC+5:30", "From UTC+05:30", false},
      // India's IST is the one at +5:30.
      {"IST+5:30", "IST", "Indian Standard Time", false},
      {"ist", "IST", "Indian Standard Time", true},
      {"est+2", "EST+2", "From UTC-03", false},
      {"cet", "CET", "Central European Time", true},
      {"america/new york", "America/New York", "Timezone", true},
      // Old names of zones give the zone they stand for.
      {"Asia/Calcutta", "Asia/Kolkata", "Timezone", true},
      {"europe/kiev", "Europe/Kyiv", "Timezone", true},
      {"US/Eastern", "America/New York", "Timezone", true},
      {"asia/saigon", "Asia/Ho Chi Minh", "Timezone", true},
  };
  full->autoReply = GeoNameList{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    full->calls.clear();
    auto view = open();
    type(*view, c.typed);
    const auto& rows = view->rowsModel()->rows();
    ASSERT_FALSE(rows.isEmpty());
    ASSERT_NE(rows.front().result, nullptr) << rows.front().kind.toStdString();
    EXPECT_EQ(rows.front().result->title(), c.title);
    EXPECT_EQ(rows.front().result->subtitle(), c.subtitle);
    EXPECT_EQ(full->calls.size(), c.online ? 1u : 0u);
    EXPECT_TRUE(lite->calls.empty());
    // Each zone comes once, an old name and its zone's own name alike.
    std::vector<QString> zones;
    for (const auto& row : rows)
      if (row.result && row.result->kind() == "timezone") zones.push_back(row.result->title());
    std::ranges::sort(zones);
    EXPECT_EQ(std::ranges::adjacent_find(zones), zones.end());
  }
}

TEST_F(LocationSearchViewStateTest, OpeningOnALocationSearchesAtOnceLiteFirst) {
  lite->autoReply = GeoNameList{};
  full->autoReply = places(2);
  auto view = open(LocationValue(std::make_shared<TimezoneModel>("America/New_York")));
  // No pause: the first load has started.
  EXPECT_FALSE(debouncer->pending());
  ASSERT_EQ(lite->calls.size(), 1u);
  EXPECT_EQ(lite->calls[0].text, "America/New York");
  EXPECT_FALSE(view->tryingHarder());
  testing::drainEvents();
  // The lite search found nothing, so the full one ran.
  EXPECT_EQ(full->calls.size(), 1u);
  EXPECT_EQ(view->startText(), "America/New York");

  // The first keystroke switches every later search to the full one.
  type(*view, "paris");
  EXPECT_TRUE(view->tryingHarder());
  EXPECT_EQ(lite->calls.size(), 1u);
  EXPECT_EQ(full->calls.size(), 2u);

  // Going back reports the location the view was opened with.
  view->goBack();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].searchText(), "America/New York");
}

TEST_F(LocationSearchViewStateTest, LoadMoreRaisesTheLimitToAHundredThenOffersContact) {
  auto view = open();
  full->autoReply = places(20);
  type(*view, "paris");
  EXPECT_EQ(kinds(*view).back(), "loadMore");
  for (int limit : {40, 60, 80, 100}) {
    full->autoReply = places(limit);
    view->loadMore();
    // The current results stay while the larger list loads.
    EXPECT_EQ(view->operationName(), "loading");
    EXPECT_EQ(std::ranges::count(kinds(*view), "loading"), 0);
    EXPECT_GE(titles(*view).size(), 20u);
    testing::drainEvents();
    EXPECT_EQ(view->resultLimit(), limit);
    EXPECT_EQ(full->calls.back().limit, limit);
    EXPECT_EQ(kinds(*view).back(), limit < 100 ? "loadMore" : "contact");
  }
  view->loadMore();
  testing::drainEvents();
  EXPECT_EQ(view->resultLimit(), 100);

  // Typing starts again at 20; fewer results than asked for end with the contact block.
  full->autoReply = places(5);
  type(*view, "parisx");
  EXPECT_EQ(view->resultLimit(), 20);
  EXPECT_EQ(kinds(*view).back(), "contact");
}

TEST_F(LocationSearchViewStateTest, SectionsFollowTheOperation) {
  auto view = open();
  EXPECT_EQ(kinds(*view), std::vector<QString>{"prompt"});

  // Spaces only behave like clearing.
  type(*view, "   ");
  EXPECT_EQ(view->operationName(), "idle");
  EXPECT_EQ(kinds(*view), std::vector<QString>{"prompt"});

  // Local results, then the separator over a spinner while the online search runs.
  type(*view, "est");
  auto rows = kinds(*view);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows.front(), "result");
  EXPECT_EQ(rows[rows.size() - 2], "separator");
  EXPECT_EQ(rows.back(), "loading");
  full->reply({});
  testing::drainEvents();
  rows = kinds(*view);
  EXPECT_TRUE(std::ranges::all_of(rows, [](const QString& k) { return k == "result"; }));

  // Nothing anywhere.
  type(*view, "zzqxv");
  EXPECT_EQ(kinds(*view), std::vector<QString>{"loading"});
  full->reply({});
  testing::drainEvents();
  EXPECT_EQ(kinds(*view), std::vector<QString>{"nothingFound"});

  // Clearing goes back to the prompt and drops a pending search.
  view->textEdited("pari");
  EXPECT_TRUE(debouncer->pending());
  view->clear();
  EXPECT_FALSE(debouncer->pending());
  EXPECT_EQ(kinds(*view), std::vector<QString>{"prompt"});
}

TEST_F(LocationSearchViewStateTest, ALoadWithoutAQueryFailsAndRetryRecovers) {
  auto view = open();
  view->loadMore();
  testing::drainEvents();
  EXPECT_EQ(view->operationName(), "error");
  EXPECT_EQ(view->errorMessage(), "Query cannot be null on fetch.");
  EXPECT_EQ(kinds(*view), std::vector<QString>{"error"});
  view->retry();
  EXPECT_EQ(kinds(*view), std::vector<QString>{"prompt"});
}

TEST_F(LocationSearchViewStateTest, ChoosingATileOrACountryZoneReportsIt) {
  auto view = open();
  full->autoReply = GeoNameList{};
  type(*view, "united states");
  LocationResult* country = firstOfKind(*view, "country");
  ASSERT_NE(country, nullptr);
  ASSERT_GT(country->zoneCount(), 3);
  view->select(country, 2);
  ASSERT_EQ(reported.size(), 1u);
  const auto* chosen = dynamic_cast<const CountryModel*>(reported[0].model().get());
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->timezone(), std::string(chosen->country().timezones()[2]));
  // The country keeps its tile, expanded, while the query changes around it.
  country->toggleExpanded();
  type(*view, "united state");
  EXPECT_EQ(firstOfKind(*view, "country"), country);
  EXPECT_TRUE(country->expanded());
  // Going back now reports the choice.
  view->goBack();
  EXPECT_EQ(reported.back(), reported.front());

  // Without an opening location, going back reports none.
  auto fresh = open();
  fresh->goBack();
  EXPECT_FALSE(reported.back().valid());
}

TEST_F(LocationSearchViewStateTest, ContactLinkOpensTheMailClient) {
  auto view = open();
  auto launcher = std::make_shared<testing::RecordingLauncher>();
  view->setUrlLauncher(launcher);
  EXPECT_TRUE(view->sendMessage());
  ASSERT_EQ(launcher->urls.size(), 1u);
  EXPECT_EQ(launcher->urls[0].scheme(), "mailto");
  EXPECT_TRUE(launcher->urls[0].path().contains('@'));
}

TEST_F(LocationSearchViewStateTest, ClockModeFollowsShowSeconds) {
  auto store = BoxStore::inMemory();
  Box& settings = store->openBox("settings");
  auto view = open();
  view->setSettings(&settings);
  EXPECT_EQ(view->clockMode(), WallClockMode::minute);
  settings.put("show_seconds", true);
  EXPECT_EQ(view->clockMode(), WallClockMode::second);
  // A view given no box reads the program's.
  EXPECT_EQ(open()->clockMode(), WallClockMode::minute);
  boxes->openBox("settings").put("show_seconds", true);
  EXPECT_EQ(open()->clockMode(), WallClockMode::second);
  EXPECT_EQ(TimerDebouncer(LocationSearchViewState::kDebounce).delay(),
            std::chrono::milliseconds(200));
}

}  // namespace
}  // namespace meridale
