#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace meridale {

// The IANA time zone database the program runs on: the newest release it can find. Built in is
// one release, the same on every machine (tools/tzdata/generate.sh builds it from Debian's
// tzdata); where the system keeps zone files of a newer release (TZDIR, else /usr/share/zoneinfo,
// its release named by the "# version" line of tzdata.zi), those serve every zone instead, so the
// clocks are right as soon as a country's new rules are installed. An older or missing system
// release leaves the built-in one in use.
class ZoneDatabase {
 public:
  // The release in use, such as "2026f".
  static const std::string& release();
  static const std::string& builtInRelease();
  // Whether the release in use is the system's.
  static bool usesSystemFiles();
  // Every zone and link name, sorted.
  static const std::vector<std::string>& names();
  static bool contains(std::string_view name);
  // The zone a name stands for: the name itself for a zone, the target for a link.
  static std::optional<std::string> zoneOf(std::string_view name);
  // The compiled zone file (TZif) of a zone, or of a link's zone; nullopt for an unknown name.
  static std::optional<std::string> zoneFile(std::string_view name);

  // Looks at the system's zone files again (cheap when they are unchanged); true when the
  // release in use changed. References handed out before stay valid.
  static bool refresh();
  // The folder of the system's zone files; an empty one stands for none. Tests point it at
  // folders of their own; nullopt goes back to TZDIR or /usr/share/zoneinfo.
  static void setSystemFolder(std::optional<std::string> folder);
  static std::string systemFolder();

  // Whether release `a` is newer than `b` ("2026f" > "2026b" > "2025z"); a name that is no
  // release is never newer.
  static bool isNewer(std::string_view a, std::string_view b);
};

}  // namespace meridale
