/*
 * Builds two fixed entities and offers each to QML in two shapes: as page arguments and as plain
 * JSON data. Each getter builds its entity anew, so the results share no state. Both shapes start
 * from the same builder, which keeps a page's arguments and its data in step.
 */
#include "details_sample.h"

#include <QJsonDocument>

#include <core/location/geo_name_model.h>
#include <core/location/timezone_model.h>
#include <core/model/entity.h>
#include <shell/page_args.h>

namespace meridale {

namespace {

Entity paris() {
  Privacy privacy;
  privacy.owner = "gallery";
  GeoNameModel::Fields place;
  place.id = 2988507;
  place.name = "Paris";
  place.countryCode = "FR";
  place.country = "France";
  place.timezone = "Europe/Paris";
  Entity::Fields fields;
  fields.id = "paris";
  fields.name = "Camille";
  fields.colorKey = "tomato";
  fields.iconKey = "face2";
  fields.userLocation = std::make_shared<const GeoNameModel>(place, 48.8566, 2.3522);
  return Entity(std::move(privacy), std::move(fields));
}

// Its id equals its owner, unlike the Paris entity, and its location is given by zone alone,
// without coordinates.
Entity berlin() {
  Privacy privacy;
  privacy.owner = "gallery";
  Entity::Fields fields;
  fields.id = "gallery";
  fields.name = "Me";
  fields.colorKey = "blueberry";
  fields.iconKey = "face1";
  fields.userLocation = std::make_shared<const TimezoneModel>("Europe/Berlin");
  return Entity(std::move(privacy), std::move(fields));
}

// The arguments share ownership of a copy, so they stay valid after the caller's temporary entity
// is gone.
QVariant argsOf(const Entity& entity, bool isMe) {
  EntityPageArgs args;
  args.id = entity.id();
  args.entity = std::make_shared<const Entity>(entity);
  args.isMe = isMe;
  return QVariant::fromValue(args);
}

// Goes through text, because the entity's JSON type is not Qt's. Text that Qt cannot parse would
// give an invalid variant.
QVariant json(const Entity& entity) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(entity.toJson().dump())).toVariant();
}

}  // namespace

QVariant DetailsSample::placeArgs() const {
  return argsOf(paris(), false);
}
QVariant DetailsSample::meArgs() const {
  return argsOf(berlin(), true);
}
QVariant DetailsSample::place() const {
  return json(paris());
}
QVariant DetailsSample::me() const {
  return json(berlin());
}

}  // namespace meridale
