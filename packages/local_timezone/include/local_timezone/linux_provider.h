#pragma once

#include <functional>
#include <optional>
#include <string>

#include "local_timezone/provider.h"

namespace meridale {

// Linux keeps the zone as an IANA name already: in TZ, in the target of the /etc/localtime
// link, or in /etc/timezone, read in that order. The first that names a zone the time-zone
// database knows wins; its name is then brought to its current form.
class LinuxProvider final : public Provider {
 public:
  struct Sources {
    std::function<std::optional<std::string>()> tzVariable;
    std::string localtimePath = "/etc/localtime";
    std::string timezonePath = "/etc/timezone";
  };

  // The process environment and the real /etc files.
  LinuxProvider();
  explicit LinuxProvider(Sources sources) : sources_(std::move(sources)) {}

  static const LinuxProvider& instance();

  NamedLocalTimezone resolve() const override;

  // "Europe/Berlin" from ".../zoneinfo/Europe/Berlin" (also under posix/ or right/); none when
  // the path is not inside a zoneinfo folder.
  static std::optional<std::string> zoneNameFromPath(const std::string& path);

 private:
  Sources sources_;
};

}  // namespace meridale
