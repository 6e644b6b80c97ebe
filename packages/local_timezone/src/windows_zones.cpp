/*
 * Does the text work behind zone resolution: exact-key searches in the built-in tables, a shape
 * check for zone names, and decoding of UTF-16 into UTF-8. The searches are binary, so they rely
 * on the tables being sorted by key in byte order.
 */
#include "local_timezone/windows_zones.h"

#include <algorithm>
#include <span>

#include "local_timezone/zone_tables.h"

namespace meridale {

namespace {

std::optional<std::string_view> lookup(std::span<const ZoneTableRow> table, std::string_view key) {
  // lower_bound gives the first row whose key is not less than the one sought. That can be a
  // neighbour, hence the equality test after it.
  const auto found =
      std::lower_bound(table.begin(), table.end(), key,
                       [](const ZoneTableRow& row, std::string_view k) { return row.key < k; });
  if (found == table.end() || found->key != key) return std::nullopt;
  return found->value;
}

bool isAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isPlausiblePart(std::string_view part) {
  // Refusing empty parts rejects "Europe//Berlin" and a trailing slash; refusing dot parts rejects
  // "Europe/../Berlin".
  if (part.empty() || part == "." || part == ".." || part.front() == '-') return false;
  return std::all_of(part.begin(), part.end(), [](char c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '_' || c == '+' || c == '.' || c == '-';
  });
}

// For example, U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::optional<std::string> windowsZoneToIana(std::string_view key,
                                             std::optional<std::string_view> region) {
  if (region && !region->empty()) {
    // "Eastern Standard Time" with "CA" finds its own row and gives "America/Toronto". With "US"
    // there is no such row, and the world entry "America/New_York" is used.
    std::string regionKey(key);
    regionKey += '|';
    regionKey += *region;
    if (auto id = lookup(windowsZoneRegionTable(), regionKey)) return std::string(*id);
  }
  if (auto id = lookup(windowsZoneKeyTable(), key)) return std::string(*id);
  return std::nullopt;
}

std::string canonicalizeTimezoneId(std::string_view id) {
  // One lookup is enough, since no link target is itself a key.
  return std::string(lookup(timezoneLinkTable(), id).value_or(id));
}

bool isPlausibleZoneName(std::string_view name) {
  // The first character must be a letter, so absolute paths fail before being split.
  if (name.empty() || !isAsciiLetter(name.front())) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = name.find('/', start);
    const std::string_view part = name.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!isPlausiblePart(part)) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::string decodeUtf16(const std::function<std::uint16_t(std::size_t)>& readUnit,
                        std::size_t maxUnits) {
  std::u16string units;
  for (std::size_t i = 0; i < maxUnits; ++i) {
    const std::uint16_t unit = readUnit(i);
    // Nothing is read after the first zero, so leftover units behind it do not matter.
    if (unit == 0) break;
    units += static_cast<char16_t>(unit);
  }
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // low half is then skipped.
      appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      appendUtf8(out, 0xFFFD);
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace meridale
