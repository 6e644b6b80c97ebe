#pragma once

#include <string>
#include <vector>

#include <core/model/account.h>

namespace meridale {

// One chip of the tags section: a tag the user uses anywhere or has chosen for this entity.
struct TagChipEntry {
  std::string tag;
  // How many entities hold the tag, this one counted once (by its current selection).
  int count = 0;
  bool selected = false;

  bool operator==(const TagChipEntry&) const = default;
};

// The chips in the order of each tag's first occurrence: the account's lists in the map's order
// (the edited entity's stored list included, so a tag just taken off stays on offer), then the
// current selection. The edited entity counts once, by its selection, not by its stored list as
// well. `editedEntityId` is empty for a new entity; `account` may be null.
std::vector<TagChipEntry> tagChips(const Account* account,
                                   const std::vector<std::string>& selection,
                                   const std::string& editedEntityId);

// The selection with `tag` taken off when it holds it, else with `tag` appended.
std::vector<std::string> toggleTag(std::vector<std::string> selection, const std::string& tag);

// What the field submits: the text trimmed and lower-cased; empty when nothing is left.
std::string submittedTag(const std::string& text);

}  // namespace meridale
