/*
 * Fills one application state with a sample user, eight entities and their account, then provides
 * home and share services that read from it. The state is a function-local static, so the
 * services' functions can go on reading it after the installing function has returned. The values
 * are set before the services are provided, so a first read already finds them.
 */
#include "home_sample.h"

#include <memory>
#include <string>
#include <vector>

#include <core/location/timezone_model.h>
#include <home/home_view_services.h>
#include <services/app_manager_state.h>
#include <share/share_view_services.h>
#include <state/view_scope.h>

namespace meridale {

namespace {

// South and west are negative: Sydney has latitude -33.9 and Lisbon longitude -9.1. The owner is
// the same for each sample and equals the account's id below.
Entity sample(const std::string& id, const std::string& name, const std::string& zone, double lat,
              double lon, const char* colorKey, const char* iconKey) {
  Privacy privacy;
  privacy.owner = "gallery";
  Entity::Fields fields;
  fields.id = id;
  fields.name = name;
  fields.colorKey = colorKey;
  fields.iconKey = iconKey;
  fields.userLocation = std::make_shared<const TimezoneModel>(zone, lat, lon);
  return Entity(std::move(privacy), std::move(fields));
}

// Made on first use and kept until the program ends, which is what lets the lambdas below refer to
// it freely.
AppManagerState& sampleState() {
  static AppManagerState state;
  return state;
}

}  // namespace

void installHomeSample(ViewScope& views) {
  AppManagerState& state = sampleState();
  state.user.set(sample("me", "Me", "Europe/Berlin", 52.5, 13.4, "blueberry", "face1"));
  // With the three flags down, the sample does not present itself as still loading.
  state.syncingUser.set(false);
  state.syncingAccount.set(false);
  state.syncingEntities.set(false);
  const std::vector<Entity> entities = {
      sample("a", "Tokyo office", "Asia/Tokyo", 35.7, 139.7, "tomato", "work"),
      sample("b", "Mum", "Europe/Lisbon", 38.7, -9.1, "flamingo", "face2"),
      sample("c", "Sam", "America/New_York", 40.7, -74.0, "basil", "face3"),
      sample("d", "Priya", "Asia/Kolkata", 28.6, 77.2, "tangerine", "face4"),
      sample("e", "Sydney", "Australia/Sydney", -33.9, 151.2, "peacock", "travel"),
      sample("f", "Dad", "Europe/London", 51.5, -0.1, "lavender", "face5"),
      sample("g", "Lagos team", "Africa/Lagos", 6.5, 3.4, "sage", "work"),
      sample("h", "Lima", "America/Lima", -12.0, -77.0, "banana", "holiday"),
  };
  // The account repeats the entity ids in list order, and the tags refer to those same ids. An id
  // changed in the list has to be changed in the tags as well. "c" carries both tags, so the Work
  // and Family groups overlap.
  Account::Fields fields;
  fields.id = "gallery";
  for (const auto& entity : entities) fields.entityIds.push_back(entity.id());
  fields.tags.set("a", {"Work"});
  fields.tags.set("c", {"Work", "Family"});
  fields.tags.set("f", {"Family"});
  fields.tags.set("g", {"Work"});
  // The source below reads entities, userView and syncing, none of which is set here; what they
  // return is up to AppManagerState.
  state.unsortedEntities.set(SharedList<Entity>(entities));
  state.account.set(Account(std::move(fields)));
  views.provide(HomeViewServices{
      .source =
          [] {
            // Capturing this reference by reference binds to the static object itself, so the
            // lambdas stay valid after this function ends.
            AppManagerState& state = sampleState();
            HomeStoreSource source;
            source.user = [&state] { return state.userView.value(); };
            source.account = [&state] { return state.account.value(); };
            source.entities = [&state] { return state.entities.value(); };
            source.syncing = [&state] { return state.syncing.value(); };
            // Reports success without storing the new order, so a reordering is accepted but
            // leaves the sample state as it was.
            source.setEntityIdsOrder = [](std::vector<std::string>) -> QCoro::Task<bool> {
              co_return true;
            };
            return source;
          },
      .checkAppVersion = [] {}});
  // Share texts and group passports read the same user.
  views.provide(ShareViewServices{.user = [] { return sampleState().userView.value(); },
                                  .account = [] { return sampleState().account.value(); }});
}

}  // namespace meridale
