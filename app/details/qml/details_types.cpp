#include "details_types.h"

#include <QJSValue>
#include <QJsonDocument>

#include <box_store/box_store.h>
#include <core/model/entity.h>
#include <settings/app_settings.h>
#include <tazel_logger/tazel_logger.h>
#include <utils/app_number_format.h>
#include <utils/utils.h>

#include "details/details_facts.h"
#include "details/reference_zones.h"

namespace meridale {

QStringList DetailsFactsObject::referenceTimezones() const {
  return meridale::referenceTimezones();
}

QString DetailsFactsObject::referenceName(const QString& stored) const {
  return meridale::referenceName(stored);
}

QString DetailsFactsObject::referenceDisplayName(const QString& name) const {
  return meridale::referenceDisplayName(name);
}

QString DetailsFactsObject::zoneDisplayText(const QString& name) const {
  return meridale::zoneDisplayText(name.toStdString());
}

bool DetailsFactsObject::matchReferenceTimezone(const QVariant& zoneName,
                                                const QString& query) const {
  return meridale::matchReferenceTimezone(zoneName.toString(), query);
}

QVariantMap DetailsFactsObject::offsetFromReference(const QVariant& given,
                                                    const QString& stored) const {
  const QVariant json =
      given.userType() == qMetaTypeId<QJSValue>() ? given.value<QJSValue>().toVariant() : given;
  if (!json.isValid() || json.isNull()) return {};
  try {
    const QByteArray bytes = QJsonDocument::fromVariant(json).toJson(QJsonDocument::Compact);
    const Entity entity = Entity::fromJson(Json::parse(bytes.toStdString()));
    const auto difference =
        timeDifference(*referenceLocation(stored), *entity.userLocation()->locationOr());
    const double h = calculateDurationDifference(difference);
    Box* box = AppSettings::instance()->box();
    static std::unique_ptr<BoxStore> fallback = BoxStore::inMemory();
    const Box& settings = box ? *box : fallback->openBox("settings");
    return {{"text", formatDurationDifference(difference, settings)},
            {"sign", h > 0   ? 1
                     : h < 0 ? -1
                             : 0}};
  } catch (const std::exception& error) {
    TazelLogger::warning("EntityDetailsOffsetTile: the entity cannot be read",
                         {.data = Json{{"error", error.what()}}});
    return {};
  }
}

}  // namespace meridale
