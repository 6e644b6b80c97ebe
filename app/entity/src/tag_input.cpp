/*
 * Cleans up what is typed into a tag field while keeping the selection in step.
 * applyTagFieldEdit() filters characters first, then formats, and checks the length last, since
 * the earlier steps can shorten the text.
 */
#include "entity/tag_input.h"

#include <algorithm>

namespace meridale {

namespace {

bool allowedTagCharacter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
         u == ' ';
}

int clampPosition(int position, qsizetype length) {
  return std::clamp(position, 0, static_cast<int>(length));
}

}  // namespace

TagFieldValue filterTagCharacters(const TagFieldValue& value) {
  TagFieldValue out;
  out.selectionBase = value.selectionBase;
  out.selectionExtent = value.selectionExtent;
  for (qsizetype i = 0; i < value.text.size(); ++i) {
    const QChar c = value.text.at(i);
    if (allowedTagCharacter(c)) {
      out.text.append(c);
      continue;
    }
    // A dropped character moves just the positions behind it: in "a!b" with the cursor at 2,
    // removing "!" puts it at 1.
    if (i < value.selectionBase) --out.selectionBase;
    if (i < value.selectionExtent) --out.selectionExtent;
  }
  out.selectionBase = clampPosition(out.selectionBase, out.text.size());
  out.selectionExtent = clampPosition(out.selectionExtent, out.text.size());
  return out;
}

// Spaces become dashes before runs are collapsed, so "a - b" ends as "a-b"; with the cursor at 5,
// the two removed characters bring it to 3.
TagFieldValue formatTagEdit(const TagFieldValue& next) {
  QString text1 = next.text;
  text1.replace(QLatin1Char(' '), QLatin1Char('-'));
  text1 = text1.toLower();
  QString text2;
  text2.reserve(text1.size());
  for (const QChar c : text1) {
    if (c == QLatin1Char('-') && text2.endsWith(QLatin1Char('-'))) continue;
    text2.append(c);
  }
  if (text2 == text1) return {text1, next.selectionBase, next.selectionExtent};
  const int removed = static_cast<int>(text1.size() - text2.size());
  return {text2, clampPosition(next.selectionBase - removed, text2.size()),
          clampPosition(next.selectionExtent - removed, text2.size())};
}

TagFieldValue applyTagFieldEdit(const TagFieldValue& old, const TagFieldValue& next) {
  TagFieldValue value = formatTagEdit(filterTagCharacters(next));
  if (value.text.size() <= kMaxTagLength) return value;
  // Typing into a full field with no selection keeps the old value; otherwise the surplus is cut
  // from the end.
  if (old.text.size() == kMaxTagLength && old.selectionBase == old.selectionExtent) return old;
  value.text.truncate(kMaxTagLength);
  value.selectionBase = clampPosition(value.selectionBase, value.text.size());
  value.selectionExtent = clampPosition(value.selectionExtent, value.text.size());
  return value;
}

}  // namespace meridale
