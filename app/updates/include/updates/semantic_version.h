#pragma once

#include <compare>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace meridale {

// A version text that is not major.minor.patch[-pre-release][+build].
class VersionFormatError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// major.minor.patch, optionally "-" and dot-separated pre-release identifiers, optionally "+"
// and dot-separated build identifiers.
struct SemanticVersion {
  unsigned long long major = 0;
  unsigned long long minor = 0;
  unsigned long long patch = 0;
  std::vector<std::string> preRelease;
  std::vector<std::string> build;

  // Throws VersionFormatError naming the text.
  static SemanticVersion parse(std::string_view text);
  std::string toString() const;

  // Numbers first; a pre-release ranks below the release; pre-release identifiers one by one (a
  // missing one is smaller, a number is smaller than a word, numbers by value, words by
  // character code); then a version without build identifiers ranks below one with them, and
  // build identifiers compare by the same rule. So "2.1.0+80" is newer than "2.1.0+73".
  friend std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b);
  friend bool operator==(const SemanticVersion& a, const SemanticVersion& b) {
    return (a <=> b) == std::strong_ordering::equal;
  }
};

}  // namespace meridale
