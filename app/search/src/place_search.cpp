/*
 * Passes place searches on to a LocationManager as coroutines and gives an empty list when there
 * is none. One class keeps the manager it was constructed with; the other asks a callback for the
 * current one whenever a search begins. The second therefore follows a change of manager from one
 * search to the next, while a running search stays with the manager it started on.
 */
#include "search/place_search.h"

#include <places/location_manager.h>

namespace meridale {

LocationManagerPlaceSearch::LocationManagerPlaceSearch(LocationManager* manager)
    : manager_(manager) {}

QCoro::Task<GeoNameList> LocationManagerPlaceSearch::search(std::string text, int limit,
                                                            SearchSourceMode mode) {
  if (!manager_) co_return GeoNameList{};
  GeoNameList places = co_await manager_->search(std::move(text), limit, mode);
  co_return places;
}

QCoro::Task<GeoNameList> LocationManagerPlaceSearch::searchByCoordinates(int limit, double latitude,
                                                                         double longitude) {
  if (!manager_) co_return GeoNameList{};
  GeoNameList places = co_await manager_->searchByCoordinates(limit, latitude, longitude);
  co_return places;
}

CurrentLocationManagerPlaceSearch::CurrentLocationManagerPlaceSearch(
    std::function<std::shared_ptr<LocationManager>()> current)
    : current_(std::move(current)) {}

QCoro::Task<GeoNameList> CurrentLocationManagerPlaceSearch::search(std::string text, int limit,
                                                                   SearchSourceMode mode) {
  // Held for the whole search: a sign-out may replace the manager meanwhile.
  const std::shared_ptr<LocationManager> manager = current_ ? current_() : nullptr;
  // An empty callback and a callback that returns null both end here.
  if (!manager) co_return GeoNameList{};
  GeoNameList places = co_await manager->search(std::move(text), limit, mode);
  co_return places;
}

QCoro::Task<GeoNameList> CurrentLocationManagerPlaceSearch::searchByCoordinates(int limit,
                                                                                double latitude,
                                                                                double longitude) {
  // The local shared pointer lives in the coroutine's frame and keeps the manager alive across the
  // co_await below.
  const std::shared_ptr<LocationManager> manager = current_ ? current_() : nullptr;
  if (!manager) co_return GeoNameList{};
  GeoNameList places = co_await manager->searchByCoordinates(limit, latitude, longitude);
  co_return places;
}

}  // namespace meridale
