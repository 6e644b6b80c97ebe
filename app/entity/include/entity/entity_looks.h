#pragma once

#include <optional>
#include <string>

#include <QColor>

#include <core/location/location_model.h>
#include <core/model/entity.h>
#include <records/clock.h>
#include <themes/entity_flavors.h>

namespace meridale {

// The colour-shading routine: x = 0.5 - level / 1000; each of red, green and blue moves by
// round((255 - c) * x) when x is not negative, else by round(c * x); opaque. Level 200 is the
// light top of the entity colour gradients.
QColor shadeColor(const QColor& color, int level);
inline QColor lightenedEntityColor(const QColor& color) {
  return shadeColor(color, 200);
}

// The palette colour of a key; none for none or a key the palette does not know.
std::optional<QColor> entityColorFor(const std::optional<std::string>& key);

// A new entity's icon: one of the six faces, with equal chances.
std::string randomNewIconKey(RandomSource& random);
// A new entity's colour: any palette key but the last ("graphite"), with equal chances.
std::string randomNewColorKey(RandomSource& random);

// The entity the add page makes when its first step is left: owned by and shared with the
// account's id alone (admin), at `location`, with a random face and colour.
Entity makeNewEntity(const std::string& accountId, LocationModelPtr location,
                     RandomSource& iconRandom, RandomSource& colorRandom,
                     const Clock& clock = Clock::system());

}  // namespace meridale
