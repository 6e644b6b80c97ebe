#pragma once

#include <optional>
#include <string>
#include <tuple>

#include <records/clock.h>
#include <records/json.h>
#include <records/ordered_map.h>
#include <records/value.h>

namespace meridale {

// One endpoint of the place-search database: its address and the key of its anonymous role.
class SupabaseClientConfig : public ValueEquality<SupabaseClientConfig> {
 public:
  SupabaseClientConfig(std::string url, std::string anonKey, std::string id)
      : url_(std::move(url)), anonKey_(std::move(anonKey)), id_(std::move(id)) {}

  // Strict reader under the class name "SupabaseClientConfig".
  static SupabaseClientConfig fromJson(JsonView json);
  // Keys "url", "anonKey", "id".
  Json toJson() const;

  const std::string& url() const { return url_; }
  const std::string& anonKey() const { return anonKey_; }
  // The key under which a configuration set holds it.
  const std::string& id() const { return id_; }

  auto props() const { return std::tie(id_, url_, anonKey_); }

 private:
  std::string url_;
  std::string anonKey_;
  std::string id_;
};

// Which endpoints serve the small index (lite) and the full one (all). Values come from the
// server or from the built-in set; the set holds none of its own.
class SupabaseConfigs : public ValueEquality<SupabaseConfigs> {
 public:
  SupabaseConfigs(std::string liteId, std::string allId,
                  OrderedMap<std::string, SupabaseClientConfig> configs,
                  std::optional<TimePoint> lastUpdated)
      : liteId_(std::move(liteId)),
        allId_(std::move(allId)),
        configs_(std::move(configs)),
        lastUpdated_(lastUpdated) {}

  // Strict reader under the class name "SupabaseConfigs"; a failure inside one configuration
  // is that configuration's own decoding error. The map key and a configuration's own id are
  // not compared. A missing or null "lastUpdated" stays absent rather than reading as now.
  static SupabaseConfigs fromJson(JsonView json);
  // Keys "liteId", "allId", "configs", "lastUpdated" (milliseconds, null when unknown).
  Json toJson() const;

  const std::string& liteId() const { return liteId_; }
  const std::string& allId() const { return allId_; }
  const OrderedMap<std::string, SupabaseClientConfig>& configs() const { return configs_; }
  const std::optional<TimePoint>& lastUpdated() const { return lastUpdated_; }

  // The configurations under liteId and allId; std::out_of_range when the set lacks one.
  const SupabaseClientConfig& lite() const;
  const SupabaseClientConfig& all() const;

  auto props() const {
    const auto millis =
        lastUpdated_ ? std::optional(lastUpdated_->time_since_epoch().count()) : std::nullopt;
    return std::make_tuple(std::cref(liteId_), std::cref(allId_), std::cref(configs_), millis);
  }

 private:
  std::string liteId_;
  std::string allId_;
  OrderedMap<std::string, SupabaseClientConfig> configs_;
  std::optional<TimePoint> lastUpdated_;
};

}  // namespace meridale
