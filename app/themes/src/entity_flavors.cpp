/*
 * Gives entities their icon and colours from fixed tables. An icon key set on the entity wins;
 * without one, a non-blank name earns an icon drawn from a random source, and anything left over
 * gets the place icon. Seeding the source from the name through stableNameHash makes that draw
 * repeatable, so the hash, the generator and the order of the icon table together decide which
 * icon a name receives. Colours are looked up by key, and a separate helper picks black or white
 * to go on top of a colour.
 */
#include "themes/entity_flavors.h"

#include <cmath>
#include <limits>

#include <QString>

#include "core/model/entity.h"

namespace meridale {

// Drawn icons are chosen by position, so adding, removing or reordering entries changes the icon
// that a seeded name receives.
const std::array<EntityIcon, 14>& entityIcons() {
  static constexpr std::array<EntityIcon, 14> icons = {{
      {"face1", {"face", 0xE87C}},
      {"face2", {"face_2", 0xF8DA}},
      {"face3", {"face_3", 0xF8DB}},
      {"face4", {"face_4", 0xF8DC}},
      {"face5", {"face_5", 0xF8DD}},
      {"face6", {"face_6", 0xF8DE}},
      {"holiday", {"beach_access", 0xEB3E}},
      {"birthday", {"cake", 0xE7E9}},
      {"anniversary", {"favorite", 0xE87D}},
      {"work", {"work", 0xE8F9}},
      {"school", {"school", 0xE80C}},
      {"travel", {"flight", 0xE539}},
      {"shopping", {"shopping_cart", 0xE8CC}},
      {"sports", {"sports", 0xEA30}},
  }};
  return icons;
}

// Slot 0 holds shade 50 and slots 1 to 9 hold 100 to 900, so 400 reads slot 4. Anything else, such
// as 450, falls back to main().
QColor ColorSwatch::shade(int shade) const {
  if (shade == 50) return QColor::fromRgba(shades[0]);
  if (shade >= 100 && shade <= 900 && shade % 100 == 0) {
    return QColor::fromRgba(shades[static_cast<std::size_t>(shade / 100)]);
  }
  return main();
}

const std::array<EntityColor, 11>& entityColors() {
  static constexpr std::array<EntityColor, 11> colors = {{
      {"tomato",
       "red",
       {{0xFFFFEBEE, 0xFFFFCDD2, 0xFFEF9A9A, 0xFFE57373, 0xFFEF5350, 0xFFF44336, 0xFFE53935,
         0xFFD32F2F, 0xFFC62828, 0xFFB71C1C}}},
      {"tangerine",
       "orange",
       {{0xFFFFF3E0, 0xFFFFE0B2, 0xFFFFCC80, 0xFFFFB74D, 0xFFFFA726, 0xFFFF9800, 0xFFFB8C00,
         0xFFF57C00, 0xFFEF6C00, 0xFFE65100}}},
      {"banana",
       "yellow",
       {{0xFFFFFDE7, 0xFFFFF9C4, 0xFFFFF59D, 0xFFFFF176, 0xFFFFEE58, 0xFFFFEB3B, 0xFFFDD835,
         0xFFFBC02D, 0xFFF9A825, 0xFFF57F17}}},
      {"basil",
       "green",
       {{0xFFE8F5E9, 0xFFC8E6C9, 0xFFA5D6A7, 0xFF81C784, 0xFF66BB6A, 0xFF4CAF50, 0xFF43A047,
         0xFF388E3C, 0xFF2E7D32, 0xFF1B5E20}}},
      {"sage",
       "light green",
       {{0xFFF1F8E9, 0xFFDCEDC8, 0xFFC5E1A5, 0xFFAED581, 0xFF9CCC65, 0xFF8BC34A, 0xFF7CB342,
         0xFF689F38, 0xFF558B2F, 0xFF33691E}}},
      {"peacock",
       "teal",
       {{0xFFE0F2F1, 0xFFB2DFDB, 0xFF80CBC4, 0xFF4DB6AC, 0xFF26A69A, 0xFF009688, 0xFF00897B,
         0xFF00796B, 0xFF00695C, 0xFF004D40}}},
      {"blueberry",
       "blue",
       {{0xFFE3F2FD, 0xFFBBDEFB, 0xFF90CAF9, 0xFF64B5F6, 0xFF42A5F5, 0xFF2196F3, 0xFF1E88E5,
         0xFF1976D2, 0xFF1565C0, 0xFF0D47A1}}},
      {"lavender",
       "purple",
       {{0xFFF3E5F5, 0xFFE1BEE7, 0xFFCE93D8, 0xFFBA68C8, 0xFFAB47BC, 0xFF9C27B0, 0xFF8E24AA,
         0xFF7B1FA2, 0xFF6A1B9A, 0xFF4A148C}}},
      {"grape",
       "deep purple",
       {{0xFFEDE7F6, 0xFFD1C4E9, 0xFFB39DDB, 0xFF9575CD, 0xFF7E57C2, 0xFF673AB7, 0xFF5E35B1,
         0xFF512DA8, 0xFF4527A0, 0xFF311B92}}},
      {"flamingo",
       "pink",
       {{0xFFFCE4EC, 0xFFF8BBD0, 0xFFF48FB1, 0xFFF06292, 0xFFEC407A, 0xFFE91E63, 0xFFD81B60,
         0xFFC2185B, 0xFFAD1457, 0xFF880E4F}}},
      {"graphite",
       "grey",
       {{0xFFFAFAFA, 0xFFF5F5F5, 0xFFEEEEEE, 0xFFE0E0E0, 0xFFBDBDBD, 0xFF9E9E9E, 0xFF757575,
         0xFF616161, 0xFF424242, 0xFF212121}}},
  }};
  return colors;
}

// The result points into the static table, so it stays valid for the life of the program and must
// not be deleted. An unknown key gives nullptr.
const EntityColor* findEntityColor(std::string_view key) {
  for (const auto& color : entityColors()) {
    if (color.key == key) return &color;
  }
  return nullptr;
}

// 64-bit FNV-1a over the bytes. Unlike std::hash, its result is the same on every platform and in
// every run.
std::uint64_t stableNameHash(std::string_view utf8) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : utf8) {
    // Plain char is signed on some platforms, and without the cast bytes from 0x80 up would be
    // sign-extended and hash differently there.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

SeededRandom::SeededRandom(std::uint64_t seed) : state_(seed) {}

SeededRandom SeededRandom::forName(std::string_view name) {
  return SeededRandom(stableNameHash(name));
}

// SplitMix64: small, fast and fully specified, so every platform draws the same numbers.
std::uint64_t SeededRandom::next() {
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// Returns 0 to max - 1. A max of 1 or less gives 0 without advancing the generator. For 14, limit
// is 2^64 - 2, so only the top two values are drawn again.
int SeededRandom::nextInt(int max) {
  if (max <= 1) return 0;
  const auto bound = static_cast<std::uint64_t>(max);
  // Rejection keeps every value equally likely.
  const std::uint64_t limit =
      std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % bound;
  std::uint64_t value = next();
  while (value >= limit) value = next();
  return static_cast<int>(value % bound);
}

// A missing name, an empty one and one of whitespace alone all count as blank.
bool isBlankName(const std::optional<std::string>& name) {
  return !name || QString::fromStdString(*name).trimmed().isEmpty();
}

std::optional<std::string> getEffectiveIconKey(const std::optional<std::string>& iconKey,
                                               const std::optional<std::string>& name,
                                               RandomSource& random) {
  // The key is passed on unchecked, even if the table lacks it. Neither this return nor the next
  // one draws from random, so the source advances only when an icon is really picked.
  if (iconKey) return iconKey;
  if (isBlankName(name)) return std::nullopt;
  const auto& icons = entityIcons();
  int index = random.nextInt(static_cast<int>(icons.size()));
  // A caller's source that strays outside the range must not reach past the table.
  if (index < 0 || index >= static_cast<int>(icons.size())) index = 0;
  return std::string(icons[static_cast<std::size_t>(index)].key);
}

std::optional<std::string> getEffectiveIconKey(const Entity& entity, RandomSource& random) {
  return getEffectiveIconKey(entity.iconKey(), entity.name(), random);
}

std::optional<MaterialIcon> iconForKey(std::string_view key) {
  for (const auto& entry : entityIcons()) {
    if (entry.key == key) return entry.icon;
  }
  return std::nullopt;
}

// Falls back to the place icon twice: when there is no key at all, and when the key is not in the
// table.
MaterialIcon getIcon(const std::optional<std::string>& iconKey,
                     const std::optional<std::string>& name, RandomSource& random) {
  const auto key = getEffectiveIconKey(iconKey, name, random);
  if (!key) return kPlaceIcon;
  return iconForKey(*key).value_or(kPlaceIcon);
}

MaterialIcon getIcon(const Entity& entity, RandomSource& random) {
  return getIcon(entity.iconKey(), entity.name(), random);
}

std::optional<QColor> getContrastingColor(const std::optional<QColor>& color) {
  if (!color) return std::nullopt;
  const auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = color->toRgb();
  const double luminance =
      0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
  // Squaring puts the switch at a luminance of about 0.337, so medium colours still get white. The
  // red 0xFFF44336 has a luminance of about 0.235, which gives 0.08 and therefore white. Alpha
  // plays no part.
  const double test = (luminance + 0.05) * (luminance + 0.05);
  return test > 0.15 ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace meridale
