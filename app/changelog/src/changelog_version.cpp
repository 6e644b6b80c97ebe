/*
 * Turns a typed version into a document id, or nullopt if the text is blank or does not parse.
 */
#include "changelog/changelog_version.h"

#include <updates/semantic_version.h>

namespace meridale {

std::optional<std::string> changelogVersionId(std::string_view typed) {
  constexpr std::string_view blanks = " \t\r\n\f\v";
  const std::size_t first = typed.find_first_not_of(blanks);
  if (first == std::string_view::npos) return std::nullopt;
  // In "  2.1.0 \t" the kept characters run from index 2 to 6.
  const std::string_view trimmed = typed.substr(first, typed.find_last_not_of(blanks) - first + 1);
  try {
    SemanticVersion::parse(trimmed);
  } catch (const VersionFormatError&) {
    return std::nullopt;
  }
  return std::string(trimmed);
}

}  // namespace meridale
