#pragma once

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <core/model/supabase_configs.h>
#include <tazel_logger/tazel_logger_mixin.h>

#include "places/configs_document.h"
#include "places/geo_names_client.h"
#include "places/search_source_mode.h"

namespace meridale {

// Keeps the place-search server configuration (cached locally and followed live), builds the
// lite and full search clients from it and searches places with a fixed time-out, failures
// giving empty results. `changed` is emitted when a new configuration has been applied.
class LocationManager : public QObject, public TazelLoggerMixin<> {
  Q_OBJECT

 public:
  static constexpr const char* kCacheKey = "database_configs";

  struct Timeouts {
    std::chrono::milliseconds search{5000};
    std::chrono::milliseconds networkCycle{3000};
    std::chrono::milliseconds fetch{10000};
  };

  // Starts with the self-hosted clients and no configuration. The cache is the process-wide
  // TazelStorage.
  explicit LocationManager(std::shared_ptr<ConfigsDocument> document, QObject* parent = nullptr);
  ~LocationManager() override;

  // Applies the cached configuration, then follows the live document. Finishes once the
  // subscription is open, without waiting for its first snapshot.
  QCoro::Task<void> init();

  const std::optional<SupabaseConfigs>& serverConfigs() const { return serverConfigs_; }

  // Whether a configuration is known afterwards; never fails.
  QCoro::Task<bool> fetchConfigsOnce();

  // Places matching the text; empty on any failure or after the search time-out.
  QCoro::Task<GeoNameList> search(std::string searchText, int maxResults, SearchSourceMode mode);
  // Places near a point, always through the full client; empty on any failure.
  QCoro::Task<GeoNameList> searchByCoordinates(int limit, double latitude, double longitude);

  // Applies a configuration whole: both clients are rebuilt from it, then it is cached and the
  // listeners are told. A configuration whose lite or full entry is missing fails with
  // std::out_of_range and changes nothing.
  QCoro::Task<void> onConfigsChanged(SupabaseConfigs configs);

  // Ends the live subscription; no notifications afterwards.
  void dispose();

  const std::shared_ptr<GeoNamesClient>& liteClient() const { return liteClient_; }
  const std::shared_ptr<GeoNamesClient>& fullClient() const { return fullClient_; }
  // For tests: other search clients, or shorter time-outs.
  void setClientsForTesting(std::shared_ptr<GeoNamesClient> lite,
                            std::shared_ptr<GeoNamesClient> full);
  void setTimeouts(Timeouts timeouts) { timeouts_ = timeouts; }

  // The configuration as its log lines show it: every key masked.
  static std::string loggableText(const SupabaseConfigs& configs);

 signals:
  void changed();

 private:
  // Applies a configuration without waiting; a failure is logged, never thrown.
  void startConfigsChanged(SupabaseConfigs configs);

  std::vector<Subscription> subscriptions_;
  std::shared_ptr<GeoNamesClient> liteClient_;
  std::shared_ptr<GeoNamesClient> fullClient_;
  std::optional<SupabaseConfigs> serverConfigs_;
  std::shared_ptr<ConfigsDocument> document_;
  Timeouts timeouts_;
  bool disposed_ = false;
};

}  // namespace meridale
