/*
 * Holds one account as a value: fromJson builds it and copyWith derives a changed one, leaving the
 * original as it was. Tags are kept by entity id, apart from the list of entities, so the two can
 * disagree, and orphanedTagSlots finds where they do.
 */
#include "core/model/account.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace meridale {

Account Account::fromJson(JsonView json) {
  const JsonReader reader(json, "Account");
  Fields fields;
  fields.id = reader.string("id");
  fields.name = reader.optString("name");
  fields.email = reader.optString("email");
  fields.entityIds = reader.stringList("entityIds");
  fields.favorites = reader.stringList("favorites");
  fields.receivePromotionalMedia = reader.boolean("receivePromotionalMedia", false);
  // Unlike the other flags, this one defaults to true.
  fields.isEarlyAccessUser = reader.boolean("isEarlyAccessUser", true);
  fields.tags = reader.stringListMap("tags");
  fields.debugUser = reader.boolean("debugUser", false);
  return Account(std::move(fields));
}

Json Account::toJson() const {
  Json json = Json::object();
  json["id"] = fields_.id;
  json["name"] = jsonOrNull(fields_.name);
  json["email"] = jsonOrNull(fields_.email);
  json["entityIds"] = fields_.entityIds;
  json["favorites"] = fields_.favorites;
  json["receivePromotionalMedia"] = fields_.receivePromotionalMedia;
  json["isEarlyAccessUser"] = fields_.isEarlyAccessUser;
  json["tags"] = meridale::toJson(fields_.tags);
  json["debugUser"] = fields_.debugUser;
  return json;
}

// An unset change keeps the old value, so an email or name can be replaced but not removed this
// way; an empty entityIds or tags does replace the old one.
Account Account::copyWith(const Changes& changes) const {
  Fields fields = fields_;
  if (changes.email) fields.email = changes.email;
  if (changes.entityIds) fields.entityIds = *changes.entityIds;
  if (changes.id) fields.id = *changes.id;
  if (changes.name) fields.name = changes.name;
  if (changes.tags) fields.tags = *changes.tags;
  return Account(std::move(fields));
}

// With entities a and b and tags for a and c, the result is c, even if its tag list is empty.
std::vector<std::string> Account::orphanedTagSlots() const {
  std::vector<std::string> orphaned;
  if (fields_.tags.empty()) return orphaned;
  // Looked up in a set: accounts list thousands of entities.
  const std::unordered_set<std::string_view> ids(fields_.entityIds.begin(),
                                                 fields_.entityIds.end());
  for (const auto& [entityId, tags] : fields_.tags) {
    if (!ids.contains(entityId)) orphaned.push_back(entityId);
  }
  return orphaned;
}

// True needs at least one tag; whether the id is still among entityIds is not asked.
bool Account::entityHasTags(const std::string& entityId) const {
  const auto* tags = fields_.tags.find(entityId);
  return tags != nullptr && !tags->empty();
}

}  // namespace meridale
