/*
 * Applies server configurations from three sources, the local cache, the live document and a
 * single fetch, and runs place searches with the clients built from them. All three sources go
 * through startConfigsChanged to onConfigsChanged, which swaps the clients, writes the cache and
 * emits changed(). That path has no real suspension, so its effect is complete when
 * startConfigsChanged returns, and both init and fetchConfigsOnce rely on this. Work that does
 * suspend holds its own references or a QPointer, because the manager may be destroyed meanwhile.
 */
#include "places/location_manager.h"

#include <QElapsedTimer>
#include <QPointer>

#include <exception>

#include <tazel_storage/tazel_storage.h>

#include "coordinates_text.h"
#include "places/supabase_geo_names_client.h"
#include "places/to_client.h"
#include "places/with_timeout.h"

namespace meridale {

namespace {

// Whole microseconds, rounded down: 1999 ns gives 1.
std::chrono::microseconds elapsed(const QElapsedTimer& stopwatch) {
  return std::chrono::microseconds(stopwatch.nsecsElapsed() / 1000);
}

std::string errorText(const std::exception_ptr& error) {
  return LogError::of(error).message;
}

// Call only from inside a catch block: the error logged is the exception being handled there.
void logFailure(const std::string& message) {
  TazelLogger::error(message, {.error = LogError::of(std::current_exception()),
                               .stackTrace = StackTrace::current()});
}

}  // namespace

LocationManager::LocationManager(std::shared_ptr<ConfigsDocument> document, QObject* parent)
    : QObject(parent),
      liteClient_(std::make_shared<SelfHostedLiteSupabaseGeoNamesClient>()),
      fullClient_(std::make_shared<SelfHostedSupabaseGeoNamesClient>()),
      document_(std::move(document)) {}

LocationManager::~LocationManager() {
  dispose();
}

// Masks a JSON copy, so the configuration itself keeps its keys. Entries that are not objects or
// have no "anonKey" are left as they are.
std::string LocationManager::loggableText(const SupabaseConfigs& configs) {
  Json json = configs.toJson();
  for (auto& [id, config] : json["configs"].items()) {
    if (config.is_object() && config.contains("anonKey")) config["anonKey"] = "***";
  }
  return "SupabaseConfigs" + json.dump();
}

// The cache is applied before the live document is followed, so a snapshot can replace the cached
// set but not the other way round. A bad cache is logged and does not stop the subscription.
QCoro::Task<void> LocationManager::init() {
  std::optional<Json> cached;
  try {
    cached = TazelStorage::instance().getJson(kCacheKey);
  } catch (...) {
    logFailure("Error parsing cached configs");
  }
  if (cached && cached->is_object()) {
    std::optional<SupabaseConfigs> configs;
    try {
      configs = SupabaseConfigs::fromJson(*cached);
    } catch (...) {
      logFailure("Error parsing cached configs");
    }
    // Applying completes before the first wait, so the configuration is in force when init
    // returns and start-up can offer sign-in while offline.
    if (configs) startConfigsChanged(std::move(*configs));
  }

  // The handlers may outlive the manager, so they reach it through a guarded pointer.
  const QPointer<LocationManager> self(this);
  subscriptions_.push_back(document_->listen(
      [self](const ConfigsDocument::Data& data) {
        // A missing document leaves the configuration in force as it is.
        if (!self || !data) return;
        std::optional<SupabaseConfigs> configs;
        try {
          configs = SupabaseConfigs::fromJson(*data);
        } catch (...) {
          logFailure("Error on the database configs stream");
        }
        if (configs) self->startConfigsChanged(std::move(*configs));
      },
      [](std::exception_ptr error) {
        TazelLogger::error("Error on the database configs stream",
                           {.error = LogError::of(error), .stackTrace = StackTrace::current()});
      }));
  co_return;
}

// The manager and the configuration are passed as parameters, not captured: the coroutine frame
// keeps its parameters, while the temporary lambda and its captures are gone after this statement.
void LocationManager::startConfigsChanged(SupabaseConfigs configs) {
  [](QPointer<LocationManager> self, SupabaseConfigs configs) -> QCoro::Task<void> {
    try {
      if (self) co_await self->onConfigsChanged(std::move(configs));
    } catch (...) {
      logFailure("Error applying database configs");
    }
  }(this, std::move(configs));
}

QCoro::Task<void> LocationManager::onConfigsChanged(SupabaseConfigs configs) {
  logInfo("Configs updated: " + loggableText(configs));
  // Both clients are built before either replaces its predecessor: a set without its lite or
  // full entry fails here and leaves the configuration in force untouched.
  auto lite = std::make_shared<SupabaseGeoNamesClient>(
      toClient(configs.lite()), SupabaseGeoNamesClient::kLiteSearchProcedure,
      SupabaseGeoNamesClient::kLiteCoordinatesProcedure, configs.liteId());
  auto full = std::make_shared<SupabaseGeoNamesClient>(
      toClient(configs.all()), SupabaseGeoNamesClient::kSearchProcedure,
      SupabaseGeoNamesClient::kCoordinatesProcedure, configs.allId());
  const std::string liteId = configs.lite().id();
  const std::string allId = configs.all().id();
  // Memory is updated first, then the cache, and the signal comes last, so slots of changed()
  // already see the new configuration and clients.
  serverConfigs_ = configs;
  liteClient_ = std::move(lite);
  fullClient_ = std::move(full);

  TazelStorage::instance().setJson(kCacheKey, configs.toJson());
  logInfo("Clients updated: lite=" + liteId + ", all=" + allId);
  // After dispose() only the signal is withheld; the configuration is still applied and cached.
  if (!disposed_) emit changed();
  co_return;
}

// Returns at once when a configuration is known. Otherwise it switches the network off and on,
// then reads once. A failed cycle is only logged and the read is still tried. With the default
// limits this takes at most about 3 + 3 + 10 = 16 seconds.
QCoro::Task<bool> LocationManager::fetchConfigsOnce() {
  if (serverConfigs_) co_return true;
  const QPointer<LocationManager> self(this);
  // Document and limits are copied because members must not be touched after a wait unless `self`
  // is checked.
  const std::shared_ptr<ConfigsDocument> document = document_;
  const Timeouts timeouts = timeouts_;

  bool switchedOff = false;
  try {
    co_await withTimeout(document->disableNetwork(), timeouts.networkCycle);
    switchedOff = true;
    co_await withTimeout(document->enableNetwork(), timeouts.networkCycle);
    switchedOff = false;
  } catch (...) {
    TazelLogger::warning("Could not cycle the Firestore network state before the retry",
                         {.data = Json{{"error", errorText(std::current_exception())}}});
  }
  // A failed switch-on must not leave the database offline for the rest of the session.
  if (switchedOff) {
    // Runs on without a time limit, so the read below does not wait for it. The parameter keeps
    // the document alive and failures are caught inside.
    [](std::shared_ptr<ConfigsDocument> document) -> QCoro::Task<void> {
      try {
        co_await document->enableNetwork();
      } catch (...) {
        TazelLogger::warning("Could not switch the Firestore network back on",
                             {.data = Json{{"error", errorText(std::current_exception())}}});
      }
    }(document);
  }

  try {
    const ConfigsDocument::Data data = co_await withTimeout(document->get(), timeouts.fetch);
    if (!self || !data) co_return false;
    SupabaseConfigs configs = SupabaseConfigs::fromJson(*data);
    // Slots of changed() run within this call and could destroy the manager, hence the second
    // check of `self`.
    self->startConfigsChanged(std::move(configs));
    // Known only when it was applied whole.
    co_return self && self->serverConfigs_.has_value();
  } catch (...) {
    TazelLogger::warning("Could not fetch database configs (offline?)",
                         {.data = Json{{"error", errorText(std::current_exception())}}});
  }
  co_return false;
}

QCoro::Task<GeoNameList> LocationManager::search(std::string searchText, int maxResults,
                                                 SearchSourceMode mode) {
  // The search keeps the client it starts with, whatever configuration arrives meanwhile.
  const std::shared_ptr<GeoNamesClient> client =
      mode == SearchSourceMode::full ? fullClient_ : liteClient_;
  // Gives "[Full] " or "[Lite] ".
  std::string tag = "[";
  tag += label(mode);
  tag += "] ";
  QElapsedTimer stopwatch;
  stopwatch.start();
  TazelLogger::info(tag + "Searching for \"" + searchText + "\"");
  GeoNameList places;
  try {
    // The limit is read before the wait and only locals are used after it, so the manager may go
    // away during a search. On failure or time-out `places` stays empty.
    places = co_await withTimeout(client->searchByName(searchText, maxResults), timeouts_.search);
  } catch (...) {
    logFailure(tag + "Error fetching geonames");
  }
  // Logged after failures too, so a search that timed out shows roughly the full limit as its
  // duration.
  TazelLogger::stopwatch(tag + "Search for \"" + searchText + "\" complete", elapsed(stopwatch));
  co_return places;
}

QCoro::Task<GeoNameList> LocationManager::searchByCoordinates(int limit, double latitude,
                                                              double longitude) {
  const std::shared_ptr<GeoNamesClient> client = fullClient_;
  const std::string coordinates = coordinatesText(latitude, longitude);
  QElapsedTimer stopwatch;
  stopwatch.start();
  TazelLogger::info("[Full] Searching for coordinates " + coordinates);
  GeoNameList places;
  try {
    // Same limit and failure handling as the text search.
    places = co_await withTimeout(client->searchByCoordinates(limit, latitude, longitude),
                                  timeouts_.search);
  } catch (...) {
    logFailure("[Full] Error fetching geonames for coordinates");
  }
  TazelLogger::stopwatch("[Full] Search for coordinates " + coordinates + " complete",
                         elapsed(stopwatch));
  co_return places;
}

// Can be called repeatedly: a second call, such as the destructor's, finds no subscriptions left.
void LocationManager::dispose() {
  for (auto& subscription : subscriptions_) subscription.cancel();
  subscriptions_.clear();
  disposed_ = true;
}

// These clients last only until the next configuration is applied, which replaces both.
void LocationManager::setClientsForTesting(std::shared_ptr<GeoNamesClient> lite,
                                           std::shared_ptr<GeoNamesClient> full) {
  liteClient_ = std::move(lite);
  fullClient_ = std::move(full);
}

}  // namespace meridale
