/*
 * Converts four kinds of contact or profile link (contact info, Slack, Discord, GitHub) between
 * JSON and shared constant objects. Association::fromJson looks at "type" and passes the whole
 * record to the fitting class, whose own fromJson reads the fields and builds the object. On the
 * way out each kind's toJson starts from commonJson, which writes the shared keys, and adds its
 * own. The code tables serve both directions, so the text that is written is the text that reading
 * looks up.
 */
#include "core/model/association.h"

#include <stdexcept>

namespace meridale {

namespace {

// Required enumeration code whose failures, a missing code included, list the supported codes.
template <typename E>
E requiredCode(const JsonReader& reader, std::string_view key, const EnumCodes<E>& codes) {
  if (reader.isAbsent(key))
    reader.fail(key, "missing required value; supported codes: " + codes.supported());
  return reader.enumeration(key, codes);
}

}  // namespace

// These texts are the stored form: renaming one makes records that hold the old text fail in
// Association::fromJson. A new type needs an entry here and a case there. The table is built at
// the first call and shared by later ones.
const EnumCodes<AssociationType>& associationTypeCodes() {
  static const EnumCodes<AssociationType> codes{{AssociationType::contactInfo, "contactInfo"},
                                                {AssociationType::slack, "slack"},
                                                {AssociationType::discord, "discord"},
                                                {AssociationType::github, "github"}};
  return codes;
}

// ContactLink reads this table through requiredCode and writes from it with name(), so both texts
// belong to the stored form.
const EnumCodes<ContactPlatformOrigin>& contactPlatformOriginCodes() {
  static const EnumCodes<ContactPlatformOrigin> codes{{ContactPlatformOrigin::android, "android"},
                                                      {ContactPlatformOrigin::iOS, "iOS"}};
  return codes;
}

Association::Association(std::string id, AssociationType type, std::string name,
                         std::optional<std::string> photoUrl)
    : id_(std::move(id)), type_(type), name_(std::move(name)), photoUrl_(std::move(photoUrl)) {}

// With "type": "github" the record goes whole to GithubLink::fromJson; with "type": "teams" the
// parse finds nothing and std::invalid_argument names "teams".
AssociationPtr Association::fromJson(JsonView json) {
  const auto type = json.find("type");
  if (!type || !type->is_string()) {
    // A missing, null or non-text "type" is Json's type error, not a decoding error of a kind.
    const auto code = (type ? type->toJson() : Json()).get<std::string>();
    throw std::invalid_argument("No enumeration value with name \"" + code + "\"");
  }
  const std::string_view code = type->stringView();
  const auto kind = associationTypeCodes().parse(code);
  if (!kind) {
    throw std::invalid_argument("No enumeration value with name \"" + std::string(code) + "\"");
  }
  // There is no default case, so a compiler can warn when an enumerator is added without one; the
  // throw after the switch answers for such a value.
  switch (*kind) {
    case AssociationType::contactInfo:
      return ContactLink::fromJson(json);
    case AssociationType::slack:
      return SlackLink::fromJson(json);
    case AssociationType::discord:
      return DiscordLink::fromJson(json);
    case AssociationType::github:
      return GithubLink::fromJson(json);
  }
  throw std::invalid_argument("No enumeration value with name \"" + std::string(code) + "\"");
}

// Starts the object that each kind's toJson completes. The type is written as its code text, which
// Association::fromJson needs to find the class again.
Json Association::commonJson() const {
  Json json = Json::object();
  // Four keys here and three more for a contact or Slack link make 7. get_ref throws unless the
  // value is already an object, hence Json::object() above.
  json.get_ref<Json::object_t&>().reserve(7);  // the longest kind's key count
  json["id"] = id_;
  json["type"] = associationTypeCodes().name(type_);
  json["name"] = name_;
  json["photoUrl"] = jsonOrNull(photoUrl_);
  return json;
}

ContactLink::ContactLink(std::string id, std::string name, std::optional<std::string> photoUrl,
                         ContactPlatformOrigin platformOrigin, std::vector<std::string> emails,
                         std::vector<std::string> phoneNumbers)
    : AssociationKind(std::move(id), kType, std::move(name), std::move(photoUrl)),
      platformOrigin_(platformOrigin),
      emails_(std::move(emails)),
      phoneNumbers_(std::move(phoneNumbers)) {}

// Does not look at "type": the caller has chosen the class, and the constructor sets the type from
// kType.
std::shared_ptr<const ContactLink> ContactLink::fromJson(JsonView json) {
  const JsonReader reader(json, "ContactLink");
  auto id = reader.string("id");
  const auto platformOrigin = requiredCode(reader, "platformOrigin", contactPlatformOriginCodes());
  auto name = reader.string("name");
  auto photoUrl = reader.optString("photoUrl");
  auto phoneNumbers = reader.stringList("phoneNumbers");
  auto emails = reader.stringList("emails");
  // emails and phoneNumbers have the same type, so swapping them here would compile and exchange
  // the two lists.
  return std::make_shared<const ContactLink>(std::move(id), std::move(name), std::move(photoUrl),
                                             platformOrigin, std::move(emails),
                                             std::move(phoneNumbers));
}

Json ContactLink::toJson() const {
  Json json = commonJson();
  json["platformOrigin"] = contactPlatformOriginCodes().name(platformOrigin_);
  json["emails"] = emails_;
  json["phoneNumbers"] = phoneNumbers_;
  return json;
}

SlackLink::SlackLink(std::string id, std::string name, std::optional<std::string> photoUrl,
                     std::optional<std::string> teamId, std::optional<std::string> teamName,
                     std::optional<std::string> timeZone)
    : AssociationKind(std::move(id), kType, std::move(name), std::move(photoUrl)),
      teamId_(std::move(teamId)),
      teamName_(std::move(teamName)),
      timeZone_(std::move(timeZone)) {}

// timeZone is kept as plain text; no zone is looked up, so an unknown name does not fail here.
std::shared_ptr<const SlackLink> SlackLink::fromJson(JsonView json) {
  const JsonReader reader(json, "SlackLink");
  auto id = reader.string("id");
  auto name = reader.string("name");
  auto photoUrl = reader.optString("photoUrl");
  auto teamId = reader.optString("teamId");
  auto teamName = reader.optString("teamName");
  auto timeZone = reader.optString("timeZone");
  // photoUrl, teamId, teamName and timeZone are all optional strings, so only their order tells
  // them apart here.
  return std::make_shared<const SlackLink>(std::move(id), std::move(name), std::move(photoUrl),
                                           std::move(teamId), std::move(teamName),
                                           std::move(timeZone));
}

// The three keys are written even when there is no value, as null.
Json SlackLink::toJson() const {
  Json json = commonJson();
  json["teamId"] = jsonOrNull(teamId_);
  json["teamName"] = jsonOrNull(teamName_);
  json["timeZone"] = jsonOrNull(timeZone_);
  return json;
}

DiscordLink::DiscordLink(std::string id, std::string name, std::optional<std::string> photoUrl,
                         std::string serverId)
    : AssociationKind(std::move(id), kType, std::move(name), std::move(photoUrl)),
      serverId_(std::move(serverId)) {}

// serverId is read with string, not optString, so unlike a Slack link's teamId it is required.
std::shared_ptr<const DiscordLink> DiscordLink::fromJson(JsonView json) {
  const JsonReader reader(json, "DiscordLink");
  auto name = reader.string("name");
  auto photoUrl = reader.optString("photoUrl");
  auto id = reader.string("id");
  auto serverId = reader.string("serverId");
  return std::make_shared<const DiscordLink>(std::move(id), std::move(name), std::move(photoUrl),
                                             std::move(serverId));
}

Json DiscordLink::toJson() const {
  Json json = commonJson();
  json["serverId"] = serverId_;
  return json;
}

GithubLink::GithubLink(std::string id, std::string name, std::optional<std::string> photoUrl,
                       std::string username)
    : AssociationKind(std::move(id), kType, std::move(name), std::move(photoUrl)),
      username_(std::move(username)) {}

std::shared_ptr<const GithubLink> GithubLink::fromJson(JsonView json) {
  const JsonReader reader(json, "GithubLink");
  auto id = reader.string("id");
  auto name = reader.string("name");
  auto photoUrl = reader.optString("photoUrl");
  auto username = reader.string("username");
  // id, name and username are all plain strings, so a wrong order would compile unless it touched
  // photoUrl.
  return std::make_shared<const GithubLink>(std::move(id), std::move(name), std::move(photoUrl),
                                            std::move(username));
}

Json GithubLink::toJson() const {
  Json json = commonJson();
  json["username"] = username_;
  return json;
}

}  // namespace meridale
