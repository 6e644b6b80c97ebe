/*
 * Reads, writes and copies entities, and looks up the name or photo that belongs to a chosen
 * source. Reading has one strict reader: JSON that has a userLocation key goes straight to it, and
 * older shapes are first rewritten on a copy. The reader collects plain fields and sharing data,
 * which the constructor joins. The copy methods change a copy of the fields and build a new entity
 * from it, so the original stays as it was.
 */
#include "core/model/entity.h"

#include "core/model/associations_ext.h"
#include "core/model/id_generator.h"

namespace meridale {

namespace {

constexpr const char* kClassName = "Entity";

// The earlier releases' shapes, on a copy; nullopt when `json` needs no repair.
std::optional<Json> repairLegacy(JsonView json) {
  // The presence of the key decides, not its value.
  if (!json.is_object() || json.contains("userLocation")) return std::nullopt;
  // A city object wins when timeZoneName is present as well; a city of another kind is passed over
  // and the zone is tried.
  const auto city = json.find("city");
  if (city && city->is_object()) {
    Json repaired = json.toJson();
    Json location = city->toJson();
    location["type"] = "city";  // reads as a gazetteer place
    // The old keys stay in the copy, which does no harm because the strict reader does not ask for
    // them.
    repaired["userLocation"] = std::move(location);
    return repaired;
  }
  const auto zone = json.find("timeZoneName");
  if (zone && !zone->is_null()) {
    Json repaired = json.toJson();
    // The old shape knew only the zone, so the coordinates are null. A timeZoneName of
    // "Europe/Paris" becomes a location of type "timezone" with that same zone.
    repaired["userLocation"] = {{"type", "timezone"},
                                {"latitude", nullptr},
                                {"longitude", nullptr},
                                {"timezone", zone->toJson().get<std::string>()}};
    return repaired;
  }
  return std::nullopt;
}

// Made where the entity's constructor takes it, instead of moved there.
Privacy readPrivacy(const JsonReader& reader) {
  Privacy privacy;
  privacy.owner = reader.string("owner");
  privacy.teams = reader.stringSet("teams");
  privacy.users = reader.stringSet("users");
  // The last argument makes roles mandatory, whereas missing or null invitations read as an empty
  // map.
  privacy.roles = readRoles(reader, "roles", true);
  privacy.isPublic = reader.boolean("public", false);
  privacy.invitations = readRoles(reader, "invitations", false);
  return privacy;
}

// Fields are read in a set order, so when several are bad the order decides which one is reported.
Entity readStrict(const JsonReader& reader, const Clock& clock) {
  Entity::Fields fields;
  fields.id = reader.string("id");
  fields.name = reader.optString("name");
  fields.userLocation = reader.object<LocationModelPtr>("userLocation", [&](JsonView value) {
    try {
      return LocationModel::fromJson(value, clock);
    } catch (const DecodingError&) {
      throw;  // a location kind's own error names that kind
    } catch (const std::exception& e) {
      // Other exceptions are restated as a failure of this field, so the caller learns where in
      // the entity it happened.
      reader.fail("userLocation", e.what());
    }
  });
  fields.colorKey = reader.optString("colorKey");
  fields.iconKey = reader.optString("iconKey");
  fields.photoUrl = reader.optString("photoUrl");
  fields.associations = reader.list<AssociationPtr>("associations", [&](JsonView value) {
    if (!value.is_object())
      reader.fail("associations", "element: " + JsonReader::kindCause("an object", value));
    try {
      return Association::fromJson(value);
    } catch (const DecodingError&) {
      throw;
    } catch (const std::exception& e) {
      // As with the location, a decoding error passes through unchanged and anything else is
      // reported under the field's key.
      reader.fail("associations", e.what());
    }
  });
  fields.photoSource =
      reader.optEnumeration("photoSource", photoSourceCodes()).value_or(PhotoSource::icon);
  fields.nameSource =
      reader.optEnumeration("nameSource", nameSourceCodes()).value_or(NameSource::custom);
  // The sharing fields are read after the entity's own.
  return Entity(readPrivacy(reader), std::move(fields));
}

}  // namespace

// The codes serve both reading and writing, so changing one makes entities stored under the old
// code unreadable as that source.
const EnumCodes<PhotoSource>& photoSourceCodes() {
  static const EnumCodes<PhotoSource> codes{
      {PhotoSource::icon, "icon"},       {PhotoSource::custom, "custom"},
      {PhotoSource::contact, "contact"}, {PhotoSource::slack, "slack"},
      {PhotoSource::discord, "discord"}, {PhotoSource::github, "github"}};
  return codes;
}

// There is no icon entry here, since an icon can stand in for a photo but not for a name; custom
// is the default when reading.
const EnumCodes<NameSource>& nameSourceCodes() {
  static const EnumCodes<NameSource> codes{{NameSource::custom, "custom"},
                                           {NameSource::contact, "contact"},
                                           {NameSource::slack, "slack"},
                                           {NameSource::discord, "discord"},
                                           {NameSource::github, "github"}};
  return codes;
}

Entity::Entity(Privacy privacy, Fields fields)
    : PrivacyBase(std::move(privacy)), fields_(std::move(fields)) {}

// A new entity gets a fresh id and starts out not public. Its name, photo and associations keep
// the defaults of Fields.
Entity Entity::createId(std::string owner, OrderedSet<std::string> users, Roles roles,
                        OrderedSet<std::string> teams, Roles invitations,
                        LocationModelPtr userLocation, std::optional<std::string> colorKey,
                        std::optional<std::string> iconKey, const Clock& clock) {
  return Entity({.owner = std::move(owner),
                 .users = std::move(users),
                 .roles = std::move(roles),
                 .teams = std::move(teams),
                 .isPublic = false,
                 .invitations = std::move(invitations)},
                {.id = generateId(clock),
                 .colorKey = std::move(colorKey),
                 .iconKey = std::move(iconKey),
                 .userLocation = std::move(userLocation)});
}

Entity Entity::fromJson(JsonView json, const Clock& clock) {
  if (json.is_object()) {
    // The stored shape of this release, read with the one reader that also tells it apart.
    const JsonReader reader(json, kClassName);
    // A null userLocation takes this route too, and the strict reader then decides what to make of
    // it.
    if (reader.raw("userLocation")) return readStrict(reader, clock);
  }
  // The repaired JSON is held for the whole branch because the reader looks into it while
  // readStrict runs.
  if (auto repaired = repairLegacy(json))
    return readStrict(JsonReader(*repaired, kClassName), clock);
  // Nothing could be repaired, so the strict reader runs on the input as it is and produces the
  // error for whatever is wrong.
  return readStrict(JsonReader(json, kClassName), clock);
}

Json Entity::toJson() const {
  Json json = Json::object();
  // Six sharing keys from writePrivacy and nine of the entity's own make 15; raise the number when
  // a key is added, to avoid regrowth.
  json.get_ref<Json::object_t&>().reserve(15);
  writePrivacy(json);
  json["id"] = fields_.id;
  json["name"] = jsonOrNull(fields_.name);
  json["colorKey"] = jsonOrNull(fields_.colorKey);
  json["iconKey"] = jsonOrNull(fields_.iconKey);
  json["photoUrl"] = jsonOrNull(fields_.photoUrl);
  Json associations = Json::array();
  for (const auto& association : fields_.associations)
    associations.push_back(association->toJson());
  json["associations"] = std::move(associations);
  json["userLocation"] = fields_.userLocation ? fields_.userLocation->toJson() : Json(nullptr);
  json["photoSource"] = photoSourceCodes().name(fields_.photoSource);
  json["nameSource"] = nameSourceCodes().name(fields_.nameSource);
  return json;
}

Entity Entity::copyWith(const Changes& changes) const {
  Fields fields = fields_;
  // The flag lets an empty name through and so clears it; without the flag only a given name is
  // taken.
  if (changes.forceName || changes.name) fields.name = changes.name;
  // Color and icon change only when their flag is set: a value without the flag is ignored, and
  // the flag without a value clears the key.
  if (changes.forceColorKey) fields.colorKey = changes.colorKey;
  if (changes.forceIconKey) fields.iconKey = changes.iconKey;
  // From here on an empty change keeps the old value, so these fields cannot be cleared by this
  // method.
  if (changes.userLocation) fields.userLocation = changes.userLocation;
  if (changes.photoUrl) fields.photoUrl = changes.photoUrl;
  if (changes.associations) fields.associations = *changes.associations;
  if (changes.photoSource) fields.photoSource = *changes.photoSource;
  if (changes.nameSource) fields.nameSource = *changes.nameSource;
  return Entity(privacy(), std::move(fields));
}

// Drops the photo and returns the source to icon in one step, so the entity is not left pointing
// at a custom photo it no longer has.
Entity Entity::copyWithPhotoUrl() const {
  Fields fields = fields_;
  fields.photoUrl.reset();
  fields.photoSource = PhotoSource::icon;
  return Entity(privacy(), std::move(fields));
}

// Answers for the given source alone and does not fall back to another one. A missing link gives
// nullopt, and an empty custom name counts as missing.
std::optional<std::string> Entity::getNameForSource(NameSource source) const {
  const auto nameOf = [](const auto& link) -> std::optional<std::string> {
    if (!link) return std::nullopt;
    return link->name();
  };
  // The switch has no default label, so a compiler can warn about a source added later; the return
  // after it covers values outside the enum.
  switch (source) {
    case NameSource::custom:
      if (fields_.name && !fields_.name->empty()) return fields_.name;
      return std::nullopt;
    case NameSource::contact:
      return nameOf(findWithType(fields_.associations));
    case NameSource::slack:
      return nameOf(findTyped<SlackLink>(fields_.associations));
    case NameSource::discord:
      return nameOf(findTyped<DiscordLink>(fields_.associations));
    case NameSource::github:
      return nameOf(findTyped<GithubLink>(fields_.associations));
  }
  return std::nullopt;
}

std::optional<std::string> Entity::getPhotoUrlForSource(PhotoSource source) const {
  const auto photoOf = [](const auto& link) -> std::optional<std::string> {
    if (!link) return std::nullopt;
    return link->photoUrl();
  };
  switch (source) {
    case PhotoSource::icon:
      // An icon is not a photo and has no address.
      return std::nullopt;
    case PhotoSource::custom:
      // Returned as stored, even when empty, unlike the custom name above.
      return fields_.photoUrl;
    case PhotoSource::contact:
      return photoOf(findTyped<ContactLink>(fields_.associations));
    case PhotoSource::slack:
      return photoOf(findTyped<SlackLink>(fields_.associations));
    case PhotoSource::discord:
      return photoOf(findTyped<DiscordLink>(fields_.associations));
    case PhotoSource::github:
      return photoOf(findTyped<GithubLink>(fields_.associations));
  }
  return std::nullopt;
}

}  // namespace meridale
