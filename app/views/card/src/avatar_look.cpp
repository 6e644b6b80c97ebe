/*
 * Derives an avatar's photo address, colours and icon from an entity, with a fallback where a part
 * is absent: white without a palette, black where no contrasting colour is found.
 */
#include "card/avatar_look.h"

#include <cmath>

#include <themes/entity_flavors.h>

namespace meridale {

QColor lightenTowardsWhite(const QColor& color, double amount) {
  // Moves a channel by `amount` of its distance to 255: 55 at 0.3 gains 60 and becomes 115, while
  // 255 stays.
  const auto up = [amount](int c) { return c + static_cast<int>(std::lround((255 - c) * amount)); };
  return QColor(up(color.red()), up(color.green()), up(color.blue()));
}

AvatarLook avatarLook(const Entity& entity) {
  AvatarLook look;
  if (const auto url = entity.displayPhotoUrl()) look.photoUrl = QString::fromStdString(*url);
  const EntityColor* palette = entity.colorKey() ? findEntityColor(*entity.colorKey()) : nullptr;
  look.color = palette ? palette->swatch.main() : QColor(Qt::white);
  look.gradientTop = lightenTowardsWhite(look.color, 0.3);
  look.gradientBottom = look.color;
  look.gradientBottom.setAlphaF(0.75f);
  const std::optional<std::string> name = entity.displayName();
  SeededRandom random = SeededRandom::forName(name.value_or(""));
  const MaterialIcon icon = getIcon(entity.iconKey(), name, random);
  look.glyph = QString::fromUcs4(&icon.codePoint, 1);
  look.iconColor = getContrastingColor(look.color).value_or(QColor(Qt::black));
  return look;
}

bool isRemoteImage(const QString& address) {
  // A case-sensitive prefix test, which https passes too; an asset's path therefore must not begin
  // with these letters.
  return address.startsWith(QStringLiteral("http"));
}

}  // namespace meridale
