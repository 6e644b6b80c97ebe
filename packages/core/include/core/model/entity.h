#pragma once

#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include <records/clock.h>
#include <records/json.h>
#include <records/value.h>

#include "core/location/location_model.h"
#include "core/model/association.h"
#include "core/model/by_value.h"
#include "core/model/privacy_base.h"

namespace meridale {

// Where the shown picture comes from.
enum class PhotoSource { icon, custom, contact, slack, discord, github };
// Where the shown name comes from.
enum class NameSource { custom, contact, slack, discord, github };

const EnumCodes<PhotoSource>& photoSourceCodes();
const EnumCodes<NameSource>& nameSourceCodes();

// A person or place on the board: name, colour, icon or picture, links to outside identities
// and the location that decides its time zone. The signed-in user's own profile is one too.
// An immutable value: changes are copies, which keep the sharing fields of the entity copied.
class Entity : public PrivacyBase, public ValueEquality<Entity> {
 public:
  // The entity's own fields, after the sharing fields.
  struct Fields {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> colorKey;
    std::optional<std::string> iconKey;
    std::optional<std::string> photoUrl;
    Associations associations;
    LocationModelPtr userLocation;
    PhotoSource photoSource = PhotoSource::icon;
    NameSource nameSource = NameSource::custom;
  };

  // Stored as given, without checks.
  Entity(Privacy privacy, Fields fields);

  // A new entity under a fresh id: not public, no links, name or picture, icon and custom sources.
  static Entity createId(std::string owner, OrderedSet<std::string> users, Roles roles,
                         OrderedSet<std::string> teams, Roles invitations,
                         LocationModelPtr userLocation, std::optional<std::string> colorKey,
                         std::optional<std::string> iconKey, const Clock& clock = Clock::system());

  // Repairs the two shapes of earlier releases (a "city" object or a bare "timeZoneName" in place
  // of "userLocation") on a copy, leaving `json` as it is, then reads strictly under the class
  // name "Entity". A "timeZoneName" that is not text throws nlohmann's type_error. `clock` is
  // handed to the location for its solar events.
  static Entity fromJson(JsonView json, const Clock& clock = Clock::system());
  Json toJson() const;

  // Named arguments of copyWith. Without a force flag a given colour or icon is ignored and a
  // name given as none keeps the old one; with it the given value, none included, is taken.
  struct Changes {
    std::optional<Associations> associations;
    std::optional<std::string> colorKey;
    bool forceColorKey = false;
    bool forceIconKey = false;
    bool forceName = false;
    std::optional<std::string> iconKey;
    std::optional<std::string> name;
    std::optional<NameSource> nameSource;
    std::optional<PhotoSource> photoSource;
    std::optional<std::string> photoUrl;
    LocationModelPtr userLocation;  // nullptr: keep
  };
  Entity copyWith(const Changes& changes) const;
  // A copy without picture: no photoUrl, photoSource icon.
  Entity copyWithPhotoUrl() const;

  const std::string& id() const { return fields_.id; }
  const std::optional<std::string>& name() const { return fields_.name; }
  const std::optional<std::string>& colorKey() const { return fields_.colorKey; }
  const std::optional<std::string>& iconKey() const { return fields_.iconKey; }
  const std::optional<std::string>& photoUrl() const { return fields_.photoUrl; }
  const Associations& associations() const { return fields_.associations; }
  const LocationModelPtr& userLocation() const { return fields_.userLocation; }
  PhotoSource photoSource() const { return fields_.photoSource; }
  NameSource nameSource() const { return fields_.nameSource; }

  // The name or picture of a source; none without a qualifying link (no fallback to another).
  std::optional<std::string> getNameForSource(NameSource source) const;
  std::optional<std::string> getPhotoUrlForSource(PhotoSource source) const;
  std::optional<std::string> displayName() const { return getNameForSource(nameSource()); }
  std::optional<std::string> displayPhotoUrl() const { return getPhotoUrlForSource(photoSource()); }

  // The zone location of userLocation, resolved once; throws when it cannot be resolved.
  std::shared_ptr<const TimeZoneLocation> location() const { return userLocation()->location(); }

  // Owner and invitations take no part.
  auto props() const {
    return std::make_tuple(
        std::cref(fields_.id), std::cref(fields_.name),
        ByValue<LocationModel>(fields_.userLocation), std::cref(fields_.colorKey),
        std::cref(fields_.iconKey), std::cref(fields_.photoUrl),
        ListByValue<Association>(fields_.associations), fields_.photoSource, fields_.nameSource,
        std::cref(users()), std::cref(roles()), std::cref(teams()), isPublic());
  }

 private:
  Fields fields_;
};

}  // namespace meridale
