#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <records/json.h>
#include <records/ordered_map.h>
#include <records/value.h>

namespace meridale {

// Tags per entity id; one entry is a tag slot.
using EntityTags = OrderedMap<std::string, std::vector<std::string>>;

// The signed-in user's settings document: who the user is, which entities are on the board and
// in which order, the tags per entity and a few flags. An immutable value.
class Account : public ValueEquality<Account> {
 public:
  struct Fields {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> email;
    std::vector<std::string> entityIds;
    std::vector<std::string> favorites;  // kept and written back; nothing here reads it
    bool receivePromotionalMedia = false;
    bool isEarlyAccessUser = false;
    EntityTags tags;
    bool debugUser = false;
  };

  // Stored as given, without checks.
  explicit Account(Fields fields) : fields_(std::move(fields)) {}

  // Strict reader under the class name "Account". A missing or null "receivePromotionalMedia"
  // reads as false: consent to promotional messages is never assumed.
  static Account fromJson(JsonView json);
  Json toJson() const;

  // Named arguments of copyWith: each given value replaces the old one; nothing can be cleared.
  struct Changes {
    std::optional<std::string> email;
    std::optional<std::vector<std::string>> entityIds;
    std::optional<std::string> id;
    std::optional<std::string> name;
    std::optional<EntityTags> tags;
  };
  Account copyWith(const Changes& changes) const;

  const std::string& id() const { return fields_.id; }
  const std::optional<std::string>& name() const { return fields_.name; }
  const std::optional<std::string>& email() const { return fields_.email; }
  const std::vector<std::string>& entityIds() const { return fields_.entityIds; }
  const std::vector<std::string>& favorites() const { return fields_.favorites; }
  bool receivePromotionalMedia() const { return fields_.receivePromotionalMedia; }
  bool isEarlyAccessUser() const { return fields_.isEarlyAccessUser; }
  const EntityTags& tags() const { return fields_.tags; }
  bool debugUser() const { return fields_.debugUser; }

  // Keys of tags, in the map's order, of entities no longer on the board.
  std::vector<std::string> orphanedTagSlots() const;
  // Whether the entity has a tag slot with at least one tag.
  bool entityHasTags(const std::string& entityId) const;

  auto props() const {
    return std::tie(fields_.id, fields_.entityIds, fields_.favorites,
                    fields_.receivePromotionalMedia, fields_.name, fields_.email,
                    fields_.isEarlyAccessUser, fields_.tags, fields_.debugUser);
  }

 private:
  Fields fields_;
};

}  // namespace meridale
