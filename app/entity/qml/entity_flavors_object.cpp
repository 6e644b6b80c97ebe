/*
 * Turns the icon and colour tables into lists of maps that QML can read and looks colours up by
 * key, working from the tables on each call and storing nothing itself.
 */
#include "entity_flavors_object.h"

#include <QVariantMap>

#include <themes/entity_flavors.h>

#include "entity/entity_looks.h"

namespace meridale {

QVariantList EntityFlavors::icons() const {
  QVariantList out;
  for (const auto& icon : entityIcons())
    out.push_back(QVariantMap{{"key", QString::fromLatin1(icon.key)},
                              {"icon", QString::fromLatin1(icon.icon.name)}});
  return out;
}

QVariantList EntityFlavors::colors() const {
  QVariantList out;
  for (const auto& color : entityColors()) {
    const QColor main = color.swatch.main();
    out.push_back(QVariantMap{{"key", QString::fromLatin1(color.key)},
                              {"color", main},
                              {"top", lightenedEntityColor(main)}});
  }
  return out;
}

QVariant EntityFlavors::colorOf(const QString& key) const {
  const auto color = entityColorFor(key.toStdString());
  return color ? QVariant(*color) : QVariant();
}

QColor EntityFlavors::lightened(const QColor& color) const {
  return lightenedEntityColor(color);
}

// Only the first four characters count: "https:" passes as well, while "HTTP:" or a local path
// gives false.
bool EntityFlavors::isRemoteImage(const QString& address) const {
  return address.startsWith(QLatin1String("http"));
}

}  // namespace meridale
