#pragma once

#include <vector>

#include <core/model/entity.h>

namespace meridale {

// The name sources the name options sheet offers: one per association of the entity, in its
// order (two links of a kind give two), then custom.
std::vector<NameSource> offeredNameSources(const Entity& entity);

// The photo sources the photo options sheet offers: icon, contact while the entity has a
// contact link, then custom. Slack, Discord and GitHub pictures are never offered there.
std::vector<PhotoSource> offeredPhotoSources(const Entity& entity);

}  // namespace meridale
