#include "entity_options_object.h"

#include <QJSValue>
#include <QVariantMap>

#include <core/model/associations_ext.h>
#include <services/app_manager_object.h>
#include <services/qml_values.h>

#include "entity/entity_sources.h"

namespace meridale {

namespace {

std::optional<Entity> readEntity(const QVariant& given) {
  return entityFromQml(given, "Entity options");
}

QString text(const std::optional<std::string>& value) {
  return value ? QString::fromStdString(*value) : QString();
}

QString sourceLabel(NameSource source) {
  switch (source) {
    case NameSource::custom:
      return QStringLiteral("Custom");
    case NameSource::contact:
      return QStringLiteral("Contact");
    case NameSource::slack:
      return QStringLiteral("Slack");
    case NameSource::discord:
      return QStringLiteral("Discord");
    case NameSource::github:
      return QStringLiteral("GitHub");
  }
  return {};
}

}  // namespace

QVariantList EntityOptions::nameOptions(const QVariant& given) const {
  QVariantList out;
  const auto entity = readEntity(given);
  if (!entity) return out;
  for (NameSource source : offeredNameSources(*entity)) {
    out.push_back(QVariantMap{{"source", QString::fromLatin1(nameSourceCodes().name(source))},
                              {"label", sourceLabel(source)},
                              {"name", text(entity->getNameForSource(source))}});
  }
  return out;
}

QVariantList EntityOptions::photoOptions(const QVariant& given) const {
  QVariantList out;
  const auto entity = readEntity(given);
  if (!entity) return out;
  for (PhotoSource source : offeredPhotoSources(*entity)) {
    out.push_back(QVariantMap{{"source", QString::fromLatin1(photoSourceCodes().name(source))},
                              {"photoUrl", text(entity->getPhotoUrlForSource(source))}});
  }
  return out;
}

QVariant EntityOptions::current(const QVariant& given) const {
  const auto entity = readEntity(given);
  if (!entity) return given;
  for (const auto& stored : AppManagerObject::instance()->entities())
    if (stored.id() == entity->id()) return qmlFromJson(stored.toJson()).toMap();
  return given;
}

QVariant EntityOptions::contactLink(const QVariant& given) const {
  const auto entity = readEntity(given);
  if (!entity) return {};
  const auto link = findTyped<ContactLink>(entity->associations());
  if (!link) return {};
  return QVariantMap{{"name", QString::fromStdString(link->name())},
                     {"photoUrl", text(link->photoUrl())}};
}

}  // namespace meridale
