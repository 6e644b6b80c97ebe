/*
 * Translates roles and sharing data to and from JSON. Classes built on PrivacyBase call
 * writePrivacy to add the sharing keys to their own object, and readRoles and rolesToJson handle
 * the maps from account to role.
 */
#include "core/model/privacy_base.h"

namespace meridale {

std::string_view roleToJson(Role role) {
  switch (role) {
    case Role::admin:
      // Admin is stored as "owner". Reading accepts "admin" as well, so such a record is written
      // back as "owner".
      return "owner";
    case Role::editor:
      return "editor";
    case Role::viewer:
      return "viewer";
  }
  return "viewer";
}

Role roleFromJson(std::string_view code) {
  if (code == "owner" || code == "admin") return Role::admin;
  if (code == "editor") return Role::editor;
  // An unknown code becomes viewer instead of an error.
  return Role::viewer;
}

void PrivacyBase::writePrivacy(Json& json) const {
  json["owner"] = privacy_.owner;
  json["users"] = toJson(privacy_.users);
  json["roles"] = rolesToJson(privacy_.roles);
  json["teams"] = toJson(privacy_.teams);
  json["public"] = privacy_.isPublic;
  json["invitations"] = rolesToJson(privacy_.invitations);
}

Roles readRoles(const JsonReader& reader, std::string_view key, bool required) {
  Roles roles;
  const auto value = reader.raw(key);
  if (!value || value->is_null()) {
    // Absent and null fail with different messages, but only for a required key; otherwise both
    // give an empty map.
    if (required) reader.fail(key, !value ? "missing required value" : "required value is null");
    return roles;
  }
  if (!value->is_object()) reader.fail(key, JsonReader::kindCause("an object", *value));
  // The count includes repeated keys, so it is an upper bound.
  roles.reserve(value->fieldsWithRepeats());
  value->forEachField([&](std::string_view account, JsonView code) {
    if (!code.is_string()) {
      reader.fail(key, "value of \"" + std::string(account) +
                           "\": " + JsonReader::kindCause("a string", code));
    }
    roles.set(std::string(account), roleFromJson(code.stringView()));
  });
  return roles;
}

Json rolesToJson(const Roles& roles) {
  Json json = Json::object();
  for (const auto& [account, role] : roles) json[account] = roleToJson(role);
  return json;
}

}  // namespace meridale
