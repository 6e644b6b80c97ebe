/*
 * Works out the colours of entities and builds new ones with a random look. Colour keys are
 * resolved through the palette, and makeNewEntity() draws its keys from the same palette and icon
 * list.
 */
#include "entity/entity_looks.h"

#include <algorithm>
#include <cmath>

namespace meridale {

// Level 500 leaves the colour as it is, lower levels lighten it and higher ones darken it. For a
// channel of 100, level 300 adds 155 * 0.2 = 31 and gives 131, while level 700 subtracts 20 and
// gives 80.
QColor shadeColor(const QColor& color, int level) {
  const double x = 0.5 - level / 1000.0;
  auto shade = [x](int c) {
    const double step = x >= 0 ? (255 - c) * x : c * x;
    return std::clamp(c + static_cast<int>(std::lround(step)), 0, 255);
  };
  return QColor(shade(color.red()), shade(color.green()), shade(color.blue()));
}

std::optional<QColor> entityColorFor(const std::optional<std::string>& key) {
  if (!key) return std::nullopt;
  const EntityColor* color = findEntityColor(*key);
  if (color == nullptr) return std::nullopt;
  return color->swatch.main();
}

std::string randomNewIconKey(RandomSource& random) {
  return std::string(entityIcons()[static_cast<std::size_t>(random.nextInt(6))].key);
}

std::string randomNewColorKey(RandomSource& random) {
  const auto& colors = entityColors();
  const int choices = static_cast<int>(colors.size()) - 1;
  return std::string(colors[static_cast<std::size_t>(random.nextInt(choices))].key);
}

// The creating account becomes the sole user and its admin.
Entity makeNewEntity(const std::string& accountId, LocationModelPtr location,
                     RandomSource& iconRandom, RandomSource& colorRandom, const Clock& clock) {
  OrderedSet<std::string> users;
  users.insert(accountId);
  Roles roles;
  roles.set(accountId, Role::admin);
  return Entity::createId(accountId, std::move(users), std::move(roles), {}, {},
                          std::move(location), randomNewColorKey(colorRandom),
                          randomNewIconKey(iconRandom), clock);
}

}  // namespace meridale
