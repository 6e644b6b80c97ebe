#pragma once

#include <memory>

#include <account/demo_tour.h>
#include <box_store/box.h>
#include <box_store/box_store.h>
#include <changelog/changelog_store.h>
#include <home/home_view_services.h>
#include <popovers/sign_post_view_services.h>
#include <search/place_search.h>
#include <search/search_view_services.h>
#include <services/app_manager_object.h>
#include <share/share_view_services.h>
#include <signin/sign_in_services.h>
#include <state/view_scope.h>
#include <upload/cloud_storage_service.h>
#include <views/time_view_services.h>

namespace meridale::testing {

// A view scope with every area's services inert, for tests and benchmarks that make views
// without a program: an empty box "settings" kept in memory, feedback that does nothing, no
// user zone, a place search that finds nothing, nobody signed in but whoever a test put in
// AppManagerObject. Installed while it lives. Give one area's own
// services with scope().provide(...); restore() puts the inert ones back.
class InertViewScope {
  // Finds nothing, at once.
  class NoPlaces final : public PlaceSearch {
   public:
    QCoro::Task<GeoNameList> search(std::string, int, SearchSourceMode) override { co_return {}; }
    QCoro::Task<GeoNameList> searchByCoordinates(int, double, double) override { co_return {}; }
  };

 public:
  InertViewScope() : boxes_(BoxStore::inMemory()) {
    restore();
    scope_.install();
  }

  ViewScope& scope() { return scope_; }
  Box& settings() { return boxes_->openBox("settings"); }

  TimeViewServices time() {
    return {.settings = &settings(),
            .sliderFeedback = {.stepHaptic = [] {}, .resetHaptic = [] {}, .tick = [](double) {}},
            .userLocation = []() -> ZoneLocationPtr { return nullptr; }};
  }

  SearchViewServices search() {
    return {.placeSearch = std::make_shared<NoPlaces>(), .settings = &settings()};
  }

  // The signed-in user's store of AppManagerObject, whatever a test put there.
  static HomeViewServices home() {
    return {.source =
                [] { return HomeStoreSource::of(AppManagerObject::instance()->store(), nullptr); },
            .checkAppVersion = [] {}};
  }

  // Nobody signed in.
  static ShareViewServices share() {
    return {.user = []() -> std::optional<Entity> { return std::nullopt; },
            .account = []() -> std::optional<Account> { return std::nullopt; }};
  }

  // Signs record nothing.
  static SignPostViewServices signPosts() {
    return {.records = []() -> std::shared_ptr<SignPostRecords> { return nullptr; }};
  }

  // The demo over nobody's card, its flag in a box "general" kept in memory.
  DemoViewServices demo() {
    return {.tour = {.user = []() -> std::optional<Entity> { return std::nullopt; },
                     .general = [this]() -> Box* { return &boxes_->openBox("general"); },
                     .signsInitialized = [] { return QtFuture::makeReadyFuture(); },
                     .markSignAsShown = [](const std::string&) {},
                     .logScreenView = [](const std::string&, const std::string&) {},
                     .logEvent = [](const std::string&) {}}};
  }

  // No release notes.
  static ChangelogViewServices changelogs() {
    return {.store = std::make_shared<MemoryChangelogStore>()};
  }

  // No sign-in client, no file storage: the sign-in and the uploads report them unavailable.
  static SignInViewServices signIn() {
    return {.auth = []() -> FirebaseAuth* { return nullptr; },
            .googleProvider = []() -> TazelGoogleProvider* { return nullptr; }};
  }
  static UploadViewServices upload() {
    return {.storage = []() -> FirebaseStorage* { return nullptr; }};
  }

  void restore() {
    scope_.provide(time());
    scope_.provide(search());
    scope_.provide(home());
    scope_.provide(share());
    scope_.provide(signPosts());
    scope_.provide(demo());
    scope_.provide(changelogs());
    scope_.provide(signIn());
    scope_.provide(upload());
  }

 private:
  std::unique_ptr<BoxStore> boxes_;
  ViewScope scope_;
};

}  // namespace meridale::testing
