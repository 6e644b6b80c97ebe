/*
 * Reads and writes a set of client configurations together with two ids that select the lite and
 * the full one. Parsing stores the ids without checking them against the set, so a wrong id shows
 * up only when lite or all is called.
 */
#include "core/model/supabase_configs.h"

#include <stdexcept>

#include "core/model/date_time_converter.h"

namespace meridale {

SupabaseClientConfig SupabaseClientConfig::fromJson(JsonView json) {
  const JsonReader reader(json, "SupabaseClientConfig");
  auto id = reader.string("id");
  auto url = reader.string("url");
  auto anonKey = reader.string("anonKey");
  // The constructor takes url, key and id, not the order read above; all three are strings, so a
  // swap would compile.
  return SupabaseClientConfig(std::move(url), std::move(anonKey), std::move(id));
}

Json SupabaseClientConfig::toJson() const {
  Json json = Json::object();
  json["url"] = url_;
  json["anonKey"] = anonKey_;
  json["id"] = id_;
  return json;
}

SupabaseConfigs SupabaseConfigs::fromJson(JsonView json) {
  const JsonReader reader(json, "SupabaseConfigs");
  auto liteId = reader.string("liteId");
  auto allId = reader.string("allId");
  auto configs =
      reader.object<OrderedMap<std::string, SupabaseClientConfig>>("configs", [&](JsonView value) {
        OrderedMap<std::string, SupabaseClientConfig> out;
        value.forEachField([&](std::string_view id, JsonView config) {
          // One entry of the wrong kind fails the whole read, with its id in the message.
          if (!config.is_object()) {
            reader.fail("configs", "value of \"" + std::string(id) +
                                       "\": " + JsonReader::kindCause("an object", config));
          }
          // Stored under the key of the JSON map; the id inside the configuration is not compared
          // with it.
          out.set(std::string(id), SupabaseClientConfig::fromJson(config));
        });
        return out;
      });
  const auto lastUpdated = DateTimeConverter::read(reader, "lastUpdated");
  return SupabaseConfigs(std::move(liteId), std::move(allId), std::move(configs), lastUpdated);
}

Json SupabaseConfigs::toJson() const {
  Json json = Json::object();
  json["liteId"] = liteId_;
  json["allId"] = allId_;
  Json configs = Json::object();
  for (const auto& [id, config] : configs_) configs[id] = config.toJson();
  json["configs"] = std::move(configs);
  json["lastUpdated"] =
      lastUpdated_ ? Json(DateTimeConverter::serialize(*lastUpdated_)) : Json(nullptr);
  return json;
}

// Looks up by map key and returns a reference into this object, valid only while the object lives.
// Throws std::out_of_range if the id has no entry.
const SupabaseClientConfig& SupabaseConfigs::lite() const {
  if (const auto* config = configs_.find(liteId_)) return *config;
  throw std::out_of_range("No configuration under the lite id \"" + liteId_ + "\"");
}

// Same lookup and lifetime as lite, with the full id.
const SupabaseClientConfig& SupabaseConfigs::all() const {
  if (const auto* config = configs_.find(allId_)) return *config;
  throw std::out_of_range("No configuration under the full id \"" + allId_ + "\"");
}

}  // namespace meridale
