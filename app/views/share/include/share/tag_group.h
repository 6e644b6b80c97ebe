#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <QString>

#include <core/model/account.h>
#include <core/model/entity.h>

namespace meridale {

class AppLocalizations;

// True when `list` holds at least one element of `any`; an empty `any` gives false.
template <typename T, typename Range>
bool containsAny(const std::vector<T>& list, const Range& any) {
  for (const auto& element : any) {
    if (std::find(list.begin(), list.end(), element) != list.end()) return true;
  }
  return false;
}

// The entities, in the order given, that carry any of `tags`; an entity without an entry in
// `tagsByEntity` carries none.
std::vector<Entity> tagGroupMembers(const std::vector<Entity>& entities,
                                    const EntityTags& tagsByEntity,
                                    const std::vector<std::string>& tags);

// The group card's title: the tag itself, "Multiple Tags" for two or more, empty for none.
QString tagGroupTitle(const std::vector<std::string>& tags, const AppLocalizations& texts);

}  // namespace meridale
