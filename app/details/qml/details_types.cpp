/*
 * Serves reference zones to QML. The naming and search helpers hand over to free functions of the
 * same names, while offsetFromReference decodes an entity, compares its zone with the reference
 * and returns a text and a sign taken from one and the same difference.
 */
#include "details_types.h"

#include <box_store/box_store.h>
#include <core/model/entity.h>
#include <services/qml_values.h>
#include <settings/app_settings.h>
#include <tazel_logger/tazel_logger.h>
#include <utils/app_number_format.h>
#include <utils/utils.h>

#include "details/details_facts.h"
#include "details/reference_zones.h"

namespace meridale {

QStringList DetailsFactsObject::referenceTimezones() const {
  // The namespace prefix is needed here and in the wrappers below: the bare name would find the
  // member and call itself.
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

// An entity that cannot be read and a calculation that throws both give an empty map, so callers
// must allow for missing keys.
QVariantMap DetailsFactsObject::offsetFromReference(const QVariant& given,
                                                    const QString& stored) const {
  const std::optional<Entity> read = entityFromQml(given, "EntityDetailsOffsetTile");
  if (!read) return {};
  const Entity& entity = *read;
  try {
    const auto difference =
        timeDifference(*referenceLocation(stored), *entity.userLocation()->locationOr());
    const double h = calculateDurationDifference(difference);
    Box* box = AppSettings::instance()->box();
    // Used when the app has no settings box, so the text can still be formatted.
    static std::unique_ptr<BoxStore> fallback = BoxStore::inMemory();
    const Box& settings = box ? *box : fallback->openBox("settings");
    return {{"text", formatDurationDifference(difference, settings)},
            {"sign", h > 0   ? 1
                     : h < 0 ? -1
                             : 0}};
  } catch (const std::exception& error) {
    TazelLogger::warning("EntityDetailsOffsetTile: the offset cannot be worked out",
                         {.data = Json{{"error", error.what()}}});
    return {};
  }
}

}  // namespace meridale
