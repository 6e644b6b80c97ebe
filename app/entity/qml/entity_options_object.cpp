/*
 * Reads an entity from its JSON map and builds from it what the options sheets show. Each method
 * parses the value it is given through the same reader, so a value that yields no entity ends in
 * an empty list, in the value handed back, or in undefined, depending on the method. Optional
 * names and picture addresses become empty strings on the way out, so the views need no null
 * checks for them.
 */
#include "entity_options_object.h"

#include <QJSValue>
#include <QVariantMap>

#include <core/model/associations_ext.h>
#include <l10n/localization_scope.h>
#include <services/app_manager_object.h>
#include <services/qml_values.h>
#include <utils/enum_labels.h>

#include "entity/entity_sources.h"

namespace meridale {

namespace {

std::optional<Entity> readEntity(const QVariant& given) {
  return entityFromQml(given, "Entity options");
}

QString text(const std::optional<std::string>& value) {
  return value ? QString::fromStdString(*value) : QString();
}

}  // namespace

QVariantList EntityOptions::nameOptions(const QVariant& given, QObject* context) const {
  QVariantList out;
  const auto entity = readEntity(given);
  if (!entity) return out;
  // A view taken out of its window hangs under no scope: it gets no labels.
  const bool localized = LocalizationScope::of(context) != nullptr;
  for (NameSource source : offeredNameSources(*entity)) {
    out.push_back(QVariantMap{{"source", QString::fromLatin1(nameSourceCodes().name(source))},
                              {"label", localized ? localizedLabel(source, context) : QString()},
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
  // The match is by id alone: the stored entity wins even when its other fields differ from the
  // given ones. An id that is not in the list gives the argument back unchanged.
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
