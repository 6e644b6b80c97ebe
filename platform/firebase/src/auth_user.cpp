/*
 * Converts user records to and from JSON in two shapes. toJson and fromJson form a pair for the
 * app's own layout, so a key changed in one must change in the other. fromLookup reads an account
 * entry with the identity service's field names and works out isAnonymous from the rest of the
 * record. Nested provider records follow the same split: UserInfo::fromJson reads the app's
 * layout, a local conversion the service's.
 */
#include "firebase/auth_user.h"

namespace meridale {

namespace {

// An absent value is written as an explicit null, so the key is there either way.
void putOptional(Json& json, const char* key, const std::optional<std::string>& value) {
  json[key] = value ? Json(*value) : Json(nullptr);
}

// The service leaves out empty fields and sometimes sends empty strings; both mean "none".
std::optional<std::string> nonEmpty(const JsonReader& reader, std::string_view key) {
  auto value = reader.optString(key);
  if (value && value->empty()) return std::nullopt;
  return value;
}

}  // namespace

Json UserInfo::toJson() const {
  Json json = Json::object();
  json["providerId"] = providerId;
  json["uid"] = uid;
  putOptional(json, "email", email);
  putOptional(json, "displayName", displayName);
  putOptional(json, "photoUrl", photoUrl);
  return json;
}

UserInfo UserInfo::fromJson(JsonView json) {
  const JsonReader reader(json, "UserInfo");
  return UserInfo{
      .providerId = reader.string("providerId"),
      .uid = reader.optString("uid").value_or(""),
      .email = reader.optString("email"),
      .displayName = reader.optString("displayName"),
      .photoUrl = reader.optString("photoUrl"),
  };
}

Json AuthUser::toJson() const {
  Json json = Json::object();
  json["uid"] = uid;
  putOptional(json, "email", email);
  json["emailVerified"] = emailVerified;
  json["isAnonymous"] = isAnonymous;
  putOptional(json, "displayName", displayName);
  putOptional(json, "photoUrl", photoUrl);
  Json providers = Json::array();
  for (const auto& info : providerData) providers.push_back(info.toJson());
  json["providerData"] = std::move(providers);
  return json;
}

AuthUser AuthUser::fromJson(JsonView json) {
  const JsonReader reader(json, "AuthUser");
  return AuthUser{
      .uid = reader.string("uid"),
      .email = reader.optString("email"),
      .emailVerified = reader.boolean("emailVerified", false),
      .isAnonymous = reader.boolean("isAnonymous", false),
      .displayName = reader.optString("displayName"),
      .photoUrl = reader.optString("photoUrl"),
      .providerData = reader.list<UserInfo>("providerData", &UserInfo::fromJson),
  };
}

// The service calls the uid localId and the provider list providerUserInfo. The anonymous flag is
// set last because it depends on both the e-mail and the filled provider list.
AuthUser AuthUser::fromLookup(const Json& entry) {
  const JsonReader reader(entry, "AuthUser");
  AuthUser user{
      .uid = reader.string("localId"),
      .email = nonEmpty(reader, "email"),
      .emailVerified = reader.boolean("emailVerified", false),
      .displayName = nonEmpty(reader, "displayName"),
      .photoUrl = nonEmpty(reader, "photoUrl"),
  };
  // The uid is rawId if present, else federatedId, else an empty string: an entry with only
  // federatedId "abc" gets uid "abc".
  user.providerData = reader.list<UserInfo>("providerUserInfo", [](JsonView item) {
    const JsonReader info(item, "UserInfo");
    return UserInfo{
        .providerId = info.string("providerId"),
        .uid = info.optString("rawId").value_or(info.optString("federatedId").value_or("")),
        .email = nonEmpty(info, "email"),
        .displayName = nonEmpty(info, "displayName"),
        .photoUrl = nonEmpty(info, "photoUrl"),
    };
  });
  // A user without any sign-in method is an anonymous session.
  user.isAnonymous = user.providerData.empty() && !user.email;
  return user;
}

}  // namespace meridale
