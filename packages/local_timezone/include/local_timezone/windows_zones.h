#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace meridale {

// The IANA id for a Windows zone key, preferring the region's own row when there is one.
std::optional<std::string> windowsZoneToIana(std::string_view key,
                                             std::optional<std::string_view> region);

// The current name of a backward-compatible IANA id; other ids come back unchanged.
std::string canonicalizeTimezoneId(std::string_view id);

// Whether `name` is shaped like an IANA zone name ("Area/City_Name", "Etc/GMT+5").
bool isPlausibleZoneName(std::string_view name);

// Reads UTF-16 units from index 0 until the first 0 or `maxUnits` units, as UTF-8 text.
// Surrogate pairs combine; a lone surrogate becomes U+FFFD.
std::string decodeUtf16(const std::function<std::uint16_t(std::size_t)>& readUnit,
                        std::size_t maxUnits);

}  // namespace meridale
