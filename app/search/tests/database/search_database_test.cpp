/*
 * Runs the search view state from typed text to finished rows against a place-search backend
 * started for the test. It sets up the scopes from which the view takes its texts and services,
 * types a query, fires the debouncer by hand and waits for the load to succeed. It then expects
 * Paris in France among the first three places found online.
 */
#include <gtest/gtest.h>
#include <places_testing/local_places.h>

#include <memory>

#include <box_store/box_store.h>
#include <core/location/geo_name_model.h>
#include <places/location_manager.h>
#include <places/supabase_client.h>
#include <places/supabase_geo_names_client.h>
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

// The search view against a local place-search backend with real places.
TEST(SearchDatabaseTest, TypingParisShowsParisFranceAmongTheFirstResults) {
  auto log = testing::LogRecorder::install();
  testing::LocalPlaces places;
  ASSERT_NO_THROW(places.start());
  const auto database =
      std::make_shared<SupabaseClient>(QString::fromStdString(places.restUrl()), places.anonKey());
  LocationManager manager(nullptr);
  // The first client serves lite searches, the second full ones. The query below is typed, so
  // search sets tryingHarder_ and the full client answers.
  manager.setClientsForTesting(std::make_shared<SupabaseGeoNamesClient>(
                                   database, SupabaseGeoNamesClient::kLiteSearchProcedure,
                                   SupabaseGeoNamesClient::kLiteCoordinatesProcedure, "lite"),
                               std::make_shared<SupabaseGeoNamesClient>(
                                   database, SupabaseGeoNamesClient::kSearchProcedure,
                                   SupabaseGeoNamesClient::kCoordinatesProcedure, "all"));

  // The view reads its texts from the scope above it, as under the program's root.
  LocalizationScope english{appLocalizationsDelegates()};
  english.setLocale(AppLocale("en"));
  // The program's services, as the view finds them.
  auto boxes = BoxStore::inMemory();
  ViewScope views;
  views.provide(
      SearchViewServices{.placeSearch = std::make_shared<LocationManagerPlaceSearch>(&manager),
                         .settings = &boxes->openBox("settings")});
  views.install();
  LocationSearchViewState view;
  // The parent must be set before start, which looks the texts up from the view. As view is
  // declared after english, it is destroyed first and leaves its parent in time.
  view.setParent(&english);
  auto debouncer = std::make_unique<testing::ManualDebouncer>();
  // The view owns the debouncer from here on; the plain pointer stays valid while the view keeps
  // it.
  auto* manual = debouncer.get();
  view.setDebouncer(std::move(debouncer));
  view.setLocationManager(&manager);
  // Replaces the default, which would report the query through StatService.
  view.setStatistic([](const std::string&) {});
  view.start();
  view.textEdited("paris");
  manual->fire();
  ASSERT_TRUE(testing::waitUntil([&] { return view.operationName() == "success"; }));

  int rank = 0;
  bool found = false;
  for (const auto& row : view.rowsModel()->rows()) {
    // Only geoname tiles are ranked, so local matches and rows without a tile do not count.
    if (!row.result || row.result->kind() != "geoname") continue;
    ++rank;
    const auto& place = static_cast<const GeoNameModel&>(*row.result->model());
    if (place.placeName() == "Paris" && place.countryCode() == "FR") {
      found = true;
      break;
    }
  }
  EXPECT_TRUE(found);
  // Without a match, rank is just the number of places, which is why found is checked separately.
  EXPECT_LE(rank, 3);
  TazelLogger::resetForTesting();
}

}  // namespace
}  // namespace meridale
