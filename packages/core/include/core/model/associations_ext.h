#pragma once

#include <memory>

#include "core/model/association.h"

namespace meridale {

// List operations of the screens that link and unlink identities. The kind is a class; with
// the default, Association, every element qualifies. The two that change the list work in place,
// so they take a list of the caller's own (an entity's list is copied first).

template <typename Kind = Association>
std::shared_ptr<const Kind> findTyped(const Associations& list) {
  for (const auto& item : list)
    if (auto typed = std::dynamic_pointer_cast<const Kind>(item)) return typed;
  return nullptr;
}

// The first element whose type is contactInfo.
inline AssociationPtr findWithType(const Associations& list) {
  for (const auto& item : list)
    if (item && item->type() == AssociationType::contactInfo) return item;
  return nullptr;
}

// Removes the first element of the kind and returns it; nullptr and no change when there is none.
template <typename Kind = Association>
std::shared_ptr<const Kind> removeTyped(Associations& list) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (auto typed = std::dynamic_pointer_cast<const Kind>(*it)) {
      list.erase(it);
      return typed;
    }
  }
  return nullptr;
}

// Puts the association in the place of the first element of the kind, or appends it.
template <typename Kind = Association>
bool replaceOrAddTyped(Associations& list, AssociationPtr association) {
  for (auto& item : list) {
    if (std::dynamic_pointer_cast<const Kind>(item)) {
      item = std::move(association);
      return true;
    }
  }
  list.push_back(std::move(association));
  return true;
}

}  // namespace meridale
