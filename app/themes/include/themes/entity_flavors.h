#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QColor>

#include "themes/hct.h"

namespace meridale {

class Entity;

// A glyph of the Material icons font.
struct MaterialIcon {
  std::string_view name;  // the icon's name in the Material set ("beach_access")
  char32_t codePoint;     // its code point in the font

  bool operator==(const MaterialIcon&) const = default;
};

struct EntityIcon {
  std::string_view key;
  MaterialIcon icon;
};

// The icon keys an entity can carry, in the order of the icon selector and of the random draw.
const std::array<EntityIcon, 14>& entityIcons();
// Drawn for an entity with neither icon key nor name, and for keys outside the table.
inline constexpr MaterialIcon kPlaceIcon = {"place", 0xE55F};

// The shades 50, 100, 200, ..., 900 of a colour of the Material palette.
struct ColorSwatch {
  std::array<material::Argb, 10> shades;

  // `shade` is 50 or a multiple of 100 up to 900; anything else gives the main shade.
  QColor shade(int shade) const;
  QColor main() const { return QColor::fromRgba(shades[5]); }
};

struct EntityColor {
  std::string_view key;
  std::string_view swatchName;
  ColorSwatch swatch;
};

// The colour keys an entity can carry, in the order of the colour selector.
const std::array<EntityColor, 11>& entityColors();
const EntityColor* findEntityColor(std::string_view key);

// A source of uniform random integers, supplied by the caller of the icon draw.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniform integer in [0, max); `max` is at least 1.
  virtual int nextInt(int max) = 0;
};

// A deterministic generator: the same seed gives the same sequence on every run and machine.
class SeededRandom : public RandomSource {
 public:
  explicit SeededRandom(std::uint64_t seed);
  // Seeded from the name's stable hash, so an entity's drawn icon never changes while its name
  // stays the same.
  static SeededRandom forName(std::string_view name);

  int nextInt(int max) override;

 private:
  std::uint64_t next();
  std::uint64_t state_;
};

// FNV-1a (64 bits) over the UTF-8 bytes: the same on every build, unlike std::hash.
std::uint64_t stableNameHash(std::string_view utf8);

// True for none, empty or only white space.
bool isBlankName(const std::optional<std::string>& name);

// The entity's icon key; without one, a key drawn from the table (one draw below the table's
// length) when the name is not blank; otherwise none.
std::optional<std::string> getEffectiveIconKey(const std::optional<std::string>& iconKey,
                                               const std::optional<std::string>& name,
                                               RandomSource& random);
std::optional<std::string> getEffectiveIconKey(const Entity& entity, RandomSource& random);

// The glyph to draw: place without key and name, and for a key the table does not know (data
// written by another client); otherwise the table's icon of the effective key.
MaterialIcon getIcon(const std::optional<std::string>& iconKey,
                     const std::optional<std::string>& name, RandomSource& random);
MaterialIcon getIcon(const Entity& entity, RandomSource& random);
// The table's icon of a key, or none.
std::optional<MaterialIcon> iconForKey(std::string_view key);

// Black on light colours, white on dark ones (by WCAG 2.0 relative luminance); none for none.
std::optional<QColor> getContrastingColor(const std::optional<QColor>& color);

}  // namespace meridale
