/*
 * Decides which name and photo sources a form can offer for an entity, judging by its
 * associations. Both lists end with custom, so neither is ever empty.
 */
#include "entity/entity_sources.h"

#include <core/model/associations_ext.h>

namespace meridale {

std::vector<NameSource> offeredNameSources(const Entity& entity) {
  std::vector<NameSource> sources;
  // Sources come out in the order of the associations.
  for (const auto& association : entity.associations()) {
    switch (association->type()) {
      case AssociationType::contactInfo:
        sources.push_back(NameSource::contact);
        break;
      case AssociationType::slack:
        sources.push_back(NameSource::slack);
        break;
      case AssociationType::discord:
        sources.push_back(NameSource::discord);
        break;
      case AssociationType::github:
        sources.push_back(NameSource::github);
        break;
    }
  }
  sources.push_back(NameSource::custom);
  return sources;
}

// Icon comes first whatever the entity holds; contact follows only if a contact link exists.
std::vector<PhotoSource> offeredPhotoSources(const Entity& entity) {
  std::vector<PhotoSource> sources{PhotoSource::icon};
  if (findTyped<ContactLink>(entity.associations()) != nullptr)
    sources.push_back(PhotoSource::contact);
  sources.push_back(PhotoSource::custom);
  return sources;
}

}  // namespace meridale
