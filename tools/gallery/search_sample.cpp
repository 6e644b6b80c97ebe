/*
 * Answers place searches from six fixed places, without a network or a wait. attach gives the
 * search state a place search over that list, a debouncer that runs its action on the spot, and a
 * statistic callback that drops what it is told. The search coroutines reach co_return without
 * suspending, and QCoro tasks start eagerly, so a result is ready when the call returns.
 */
#include "search_sample.h"

#include <search/location_search_view_state.h>

namespace meridale {

namespace {

std::shared_ptr<const GeoNameModel> place(std::int64_t id, std::string name, std::string code,
                                          std::string country, std::string zone,
                                          std::vector<std::string> areas, double latitude,
                                          double longitude) {
  return std::make_shared<GeoNameModel>(GeoNameModel::Fields{.id = id,
                                                             .name = std::move(name),
                                                             .countryCode = std::move(code),
                                                             .country = std::move(country),
                                                             .timezone = std::move(zone),
                                                             .intermediateNames = std::move(areas)},
                                        latitude, longitude);
}

// Places whose name starts with the query, case aside; "many" gives twenty of them.
class FixedPlaces final : public PlaceSearch {
 public:
  QCoro::Task<GeoNameList> search(std::string text, int maxResults, SearchSourceMode) override {
    // Trimmed and lowered, so " PAR" finds Paris, Paris and Parma in list order. An empty query is
    // a prefix of each name and matches them all, up to maxResults.
    const QString query = QString::fromStdString(text).trimmed().toLower();
    GeoNameList found;
    if (query == "many") {
      // A maxResults of 3 gives Many 1, Many 2 and Many 3, with ids 1 to 3.
      for (int i = 1; i <= maxResults; ++i)
        found.push_back(
            place(i, "Many " + std::to_string(i), "FR", "France", "Europe/Paris", {}, 48.85, 2.35));
      co_return found;
    }
    for (const auto& candidate : all()) {
      if (QString::fromStdString(candidate->placeName()).toLower().startsWith(query))
        found.push_back(candidate);
      if (static_cast<int>(found.size()) >= maxResults) break;
    }
    co_return found;
  }
  QCoro::Task<GeoNameList> searchByCoordinates(int limit, double, double) override {
    // The coordinates are ignored: a limit of 1 or more gives the first place, Paris in France,
    // and 0 an empty list.
    GeoNameList found(all().begin(), all().begin() + std::min<std::size_t>(limit, 1));
    co_return found;
  }

 private:
  static const GeoNameList& all() {
    // Built on the first call and then shared; searchByCoordinates depends on which entry is
    // first.
    static const GeoNameList places{
        place(2988507, "Paris", "FR", "France", "Europe/Paris", {"Île-de-France", "Paris"},
              48.85341, 2.3488),
        place(4717560, "Paris", "US", "United States", "America/Chicago", {"Texas", "Lamar"},
              33.66094, -95.55551),
        place(3171457, "Parma", "IT", "Italy", "Europe/Rome", {"Emilia-Romagna"}, 44.80107,
              10.32897),
        place(2867714, "Munich", "DE", "Germany", "Europe/Berlin", {"Bavaria", "Upper Bavaria"},
              48.13743, 11.57549),
        place(1880252, "Singapore", "SG", "Singapore", "Asia/Singapore", {}, 1.28967, 103.85007),
        place(2953363, "Baden-Baden", "DE", "Germany", "Europe/Berlin",
              {"Baden-Württemberg", "Karlsruhe Region"}, 48.7606, 8.23975),
    };
    return places;
  }
};

// Runs every request at once.
class NoPause final : public Debouncer {
 public:
  // The action has finished when run returns, so nothing is left to cancel or to report as
  // pending.
  void run(std::function<void()> action) override { action(); }
  void cancel() override {}
  bool pending() const override { return false; }
};

}  // namespace

void SearchSample::attach(QObject* searchState) {
  // Null or an object of another type fails the cast and is left alone.
  if (auto* state = qobject_cast<LocationSearchViewState*>(searchState)) {
    state->setPlaceSearch(std::make_shared<FixedPlaces>());
    state->setDebouncer(std::make_unique<NoPause>());
    state->setStatistic([](const std::string&) {});
  }
}

}  // namespace meridale
