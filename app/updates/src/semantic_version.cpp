/*
 * Parses, prints and orders version numbers of the form major.minor.patch, with optional
 * pre-release and build parts. Parsing cuts the optional parts off from the right and throws
 * `VersionFormatError` for text that does not fit. The ordering compares the three numbers, then
 * the pre-release, then the build. `AppcastUpdater` relies on it to decide whether a release is
 * newer than the installed one.
 */
#include "updates/semantic_version.h"

#include <algorithm>
#include <charconv>

namespace meridale {

namespace {

bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isIdentifier(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// Empty parts are kept, so "1..2" gives "1", "" and "2" and the callers can refuse it. Text
// without the separator gives one part.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// A value too large for the type, such as 18446744073709551616 in 64 bits, is refused instead of
// wrapping round. `whole` serves only the message.
unsigned long long number(std::string_view digits, std::string_view whole) {
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) {
    throw VersionFormatError("Not a semantic version: \"" + std::string(whole) + "\"");
  }
  return value;
}

// Empty text gives one empty part and is refused, so "1.2.3-" and "1.2.3+" are not versions.
std::vector<std::string> identifiers(std::string_view text, std::string_view whole) {
  std::vector<std::string> parts = split(text, '.');
  for (const std::string& part : parts) {
    if (!isIdentifier(part)) {
      throw VersionFormatError("Not a semantic version: \"" + std::string(whole) + "\"");
    }
  }
  return parts;
}

// Identifiers one by one: a missing one is smaller, numbers below words, numbers by value, words
// by character code.
std::strong_ordering compareIdentifiers(const std::vector<std::string>& a,
                                        const std::vector<std::string>& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const bool aNumber = allDigits(a[i]);
    const bool bNumber = allDigits(b[i]);
    if (aNumber && bNumber) {
      // Compared as digit strings so that any length works: fewer significant digits is smaller.
      const std::string_view x =
          std::string_view(a[i]).substr(std::min(a[i].find_first_not_of('0'), a[i].size()));
      const std::string_view y =
          std::string_view(b[i]).substr(std::min(b[i].find_first_not_of('0'), b[i].size()));
      // Leading zeros are gone by now: "007" and "7" compare equal, "10" is above "9" by its
      // length, and "0" has become an empty string, the smallest.
      if (x.size() != y.size()) return x.size() <=> y.size();
      if (const auto order = x.compare(y); order != 0) return order <=> 0;
      continue;
    }
    if (aNumber != bNumber)
      return aNumber ? std::strong_ordering::less : std::strong_ordering::greater;
    if (const auto order = a[i].compare(b[i]); order != 0) return order <=> 0;
  }
  // All shared identifiers are equal, so the shorter list is smaller: alpha comes before alpha.1.
  return a.size() <=> b.size();
}

}  // namespace

SemanticVersion SemanticVersion::parse(std::string_view text) {
  std::string_view rest = text;
  SemanticVersion version;
  // The build is cut off first because it may itself contain a dash: "1.2.3+a-b" has no
  // pre-release. The first dash left over starts the pre-release, so "1.2.3-rc-1" yields "rc-1".
  if (const std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
    version.build = identifiers(rest.substr(plus + 1), text);
    rest = rest.substr(0, plus);
  }
  if (const std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
    version.preRelease = identifiers(rest.substr(dash + 1), text);
    rest = rest.substr(0, dash);
  }
  const std::vector<std::string> numbers = split(rest, '.');
  if (numbers.size() != 3 || !std::all_of(numbers.begin(), numbers.end(), allDigits)) {
    throw VersionFormatError("Not a semantic version: \"" + std::string(text) + "\"");
  }
  version.major = number(numbers[0], text);
  version.minor = number(numbers[1], text);
  version.patch = number(numbers[2], text);
  return version;
}

// Leading zeros in the three numbers are not kept: "01.2.3" is parsed and prints as "1.2.3".
std::string SemanticVersion::toString() const {
  std::string text =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  const auto join = [&text](char lead, const std::vector<std::string>& parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      text += i == 0 ? lead : '.';
      text += parts[i];
    }
  };
  join('-', preRelease);
  join('+', build);
  return text;
}

std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) {
  if (a.major != b.major) return a.major <=> b.major;
  if (a.minor != b.minor) return a.minor <=> b.minor;
  if (a.patch != b.patch) return a.patch <=> b.patch;
  // A pre-release comes before its release: 1.2.0-rc.1 is below 1.2.0.
  if (a.preRelease.empty() != b.preRelease.empty()) {
    return a.preRelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (const auto order = compareIdentifiers(a.preRelease, b.preRelease); order != 0) return order;
  // The build counts here, although semantic versioning ignores it for precedence, and a missing
  // one is the smaller: 1.2.0, then 1.2.0+4, then 1.2.0+5. A release that differs only by a higher
  // build is thus offered as an update.
  if (a.build.empty() != b.build.empty()) {
    return a.build.empty() ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  return compareIdentifiers(a.build, b.build);
}

}  // namespace meridale
