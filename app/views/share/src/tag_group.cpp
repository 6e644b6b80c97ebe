/*
 * Picks the entities whose tags match the given ones through containsAny, in their original order,
 * and makes the group's title: empty, the single tag, or a general text for several.
 */
#include "share/tag_group.h"

#include <l10n/app_localizations.h>

namespace meridale {

std::vector<Entity> tagGroupMembers(const std::vector<Entity>& entities,
                                    const EntityTags& tagsByEntity,
                                    const std::vector<std::string>& tags) {
  std::vector<Entity> members;
  for (const Entity& entity : entities) {
    // An entity without an entry gives null here and is left out.
    const std::vector<std::string>* carried = tagsByEntity.find(entity.id());
    if (carried != nullptr && containsAny(*carried, tags)) members.push_back(entity);
  }
  return members;
}

QString tagGroupTitle(const std::vector<std::string>& tags, const AppLocalizations& texts) {
  if (tags.empty()) return {};
  if (tags.size() == 1) return QString::fromStdString(tags.front());
  return texts.entityUiMultipleTags();
}

}  // namespace meridale
