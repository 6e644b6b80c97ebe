/*
 * Builds the tag chips with their usage counts and handles toggling and normalizing tags. Tags of
 * the account come first, followed by selected ones not seen there.
 */
#include "entity/tag_chips.h"

#include <algorithm>
#include <unordered_map>

#include <QString>

namespace meridale {

std::vector<TagChipEntry> tagChips(const Account* account,
                                   const std::vector<std::string>& selection,
                                   const std::string& editedEntityId) {
  std::vector<TagChipEntry> chips;
  std::unordered_map<std::string, std::size_t> index;
  auto entry = [&](const std::string& tag) -> TagChipEntry& {
    // Stores positions, not pointers, because push_back() can move the chips. For the same reason,
    // a returned reference holds only until the next call.
    auto [found, added] = index.try_emplace(tag, chips.size());
    if (added) chips.push_back({tag, 0, false});
    return chips[found->second];
  };
  if (account != nullptr) {
    for (const auto& [entityId, tags] : account->tags()) {
      const bool edited = !editedEntityId.empty() && entityId == editedEntityId;
      for (const auto& tag : tags) {
        TagChipEntry& chip = entry(tag);
        // The edited entity is counted through the selection instead. A tag on two other entities
        // shows 3 while selected and 2 once deselected.
        if (!edited) ++chip.count;
      }
    }
  }
  for (const auto& tag : selection) {
    TagChipEntry& chip = entry(tag);
    ++chip.count;
    chip.selected = true;
  }
  return chips;
}

std::vector<std::string> toggleTag(std::vector<std::string> selection, const std::string& tag) {
  auto found = std::find(selection.begin(), selection.end(), tag);
  if (found != selection.end()) {
    selection.erase(found);
  } else {
    selection.push_back(tag);
  }
  return selection;
}

std::string submittedTag(const std::string& text) {
  return QString::fromStdString(text).trimmed().toLower().toStdString();
}

}  // namespace meridale
