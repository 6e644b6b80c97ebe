#pragma once

#include <string>
#include <string_view>

#include <records/json.h>
#include <records/ordered_map.h>
#include <records/ordered_set.h>

namespace meridale {

// An account's role on a shared record. Admin is stored as "owner".
enum class Role { admin, editor, viewer };

std::string_view roleToJson(Role role);
// "owner" and "admin" give admin, "editor" editor, any other text viewer: never fails.
Role roleFromJson(std::string_view code);

using Roles = OrderedMap<std::string, Role>;

// Reads a map of role codes under `key`: every value must be text. Missing or null gives an
// empty map unless `required`.
Roles readRoles(const JsonReader& reader, std::string_view key, bool required);
Json rolesToJson(const Roles& roles);

// The sharing fields of a record, carried as one value.
struct Privacy {
  std::string owner;
  OrderedSet<std::string> users;
  Roles roles;
  OrderedSet<std::string> teams;
  bool isPublic = false;
  Roles invitations;
};

// The base of shared records: who owns, sees and is invited to the record, and with which role.
class PrivacyBase {
 public:
  explicit PrivacyBase(Privacy privacy) : privacy_(std::move(privacy)) {}

  const std::string& owner() const { return privacy_.owner; }
  const OrderedSet<std::string>& users() const { return privacy_.users; }
  const Roles& roles() const { return privacy_.roles; }
  const OrderedSet<std::string>& teams() const { return privacy_.teams; }
  bool isPublic() const { return privacy_.isPublic; }
  const Roles& invitations() const { return privacy_.invitations; }

  // The six sharing fields in a new carrier.
  Privacy privacy() const { return privacy_; }

 protected:
  // Writes the six keys in their stored order into `json`.
  void writePrivacy(Json& json) const;

 private:
  Privacy privacy_;
};

}  // namespace meridale
