#pragma once

#include <optional>
#include <string>

#include "local_timezone/kernel32.h"
#include "local_timezone/provider.h"

namespace meridale {

// Windows names its zones by registry key ("W. Europe Standard Time"): the key of the dynamic
// time-zone setting and the user's home region map to an IANA id through the CLDR tables.
class WindowsProvider final : public Provider {
 public:
  explicit WindowsProvider(Kernel32& kernel32) : kernel32_(kernel32) {}

#ifdef _WIN32
  static const WindowsProvider& instance();
#endif

  NamedLocalTimezone resolve() const override;

  // The TimeZoneKeyName of the dynamic time-zone setting; may be empty.
  std::string readTimeZoneKeyName() const;
  // The user's home region ("CA", "BH"); none when the system cannot say.
  std::optional<std::string> readRegion() const;

 private:
  Kernel32& kernel32_;
};

}  // namespace meridale
