#pragma once

#include <QString>

namespace meridale {

// A text field's value as the tag field's formatters see it: the text and the selection (base
// and extent as character positions; equal for a plain cursor).
struct TagFieldValue {
  QString text;
  int selectionBase = 0;
  int selectionExtent = 0;

  bool operator==(const TagFieldValue&) const = default;
};

inline constexpr int kMaxTagLength = 30;

// Drops every character but a-z, A-Z, 0-9, "-" and " "; the selection moves left by the number
// of characters dropped before it.
TagFieldValue filterTagCharacters(const TagFieldValue& value);

// Spaces become dashes, letters lower case, and each run of dashes one dash. The dashes removed
// are taken as lying before the cursor, so it stays after the dash that remains.
TagFieldValue formatTagEdit(const TagFieldValue& next);

// The whole chain of the tag field for one edit: the character filter, the tag formatter, then
// the 30-character limit (an edit past it is refused when the field is already full, otherwise
// cut to 30).
TagFieldValue applyTagFieldEdit(const TagFieldValue& old, const TagFieldValue& next);

}  // namespace meridale
