#pragma once

#include <span>
#include <string_view>

namespace meridale {

// The CLDR release the Windows tables were generated from.
inline constexpr std::string_view kBundledCldrRelease = "48";

struct ZoneTableRow {
  std::string_view key;
  std::string_view value;
};

// Built-in tables, each sorted by key (byte order) and looked up by exact key.
// Windows zone key → IANA id of its world entry.
std::span<const ZoneTableRow> windowsZoneKeyTable();
// "Windows zone key|territory" → IANA id, only where the territory's id differs from the key's.
std::span<const ZoneTableRow> windowsZoneRegionTable();
// Backward-compatible IANA name → current name; no target is itself a key.
std::span<const ZoneTableRow> timezoneLinkTable();

}  // namespace meridale
