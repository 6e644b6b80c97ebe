#pragma once

#include <optional>

#include <QColor>
#include <QString>

#include <core/model/entity.h>

namespace meridale {

// How an entity's avatar is drawn: its photo, or its icon on a disc of its colour.
struct AvatarLook {
  // The photo's address; none draws the icon disc.
  std::optional<QString> photoUrl;
  // The palette colour, white without one.
  QColor color;
  // The disc's gradient, top to bottom: the colour lightened 30 % towards white, then the
  // colour at 75 % opacity.
  QColor gradientTop;
  QColor gradientBottom;
  // The icon's glyph in the icon font and its colour (black on light colours, white on dark).
  QString glyph;
  QColor iconColor;
  bool operator==(const AvatarLook&) const = default;
};

// Each of red, green and blue moved `amount` of the way to 255, rounded; opaque.
QColor lightenTowardsWhite(const QColor& color, double amount);

// An entity without an icon key draws one from its display name's stable hash, so it keeps its
// icon while its name stays the same.
AvatarLook avatarLook(const Entity& entity);

// A picture address counts as remote when it starts with "http" (case matters).
bool isRemoteImage(const QString& address);

}  // namespace meridale
