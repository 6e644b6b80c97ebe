#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace meridale {

// The IANA time zone database built into the program: one pinned release, the same on every
// machine whatever the system has installed (or lacks, as Windows does). tools/tzdata/generate.sh
// builds it from Debian's tzdata source.
class ZoneDatabase {
 public:
  // The release, such as "2026b".
  static const std::string& release();
  // Every zone and link name, sorted.
  static const std::vector<std::string>& names();
  static bool contains(std::string_view name);
  // The zone a name stands for: the name itself for a zone, the target for a link.
  static std::optional<std::string> zoneOf(std::string_view name);
  // The compiled zone file (TZif) of a zone, or of a link's zone; nullopt for an unknown name.
  static std::optional<std::string> zoneFile(std::string_view name);
};

}  // namespace meridale
