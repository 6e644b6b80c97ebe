#pragma once

#include "local_timezone/named_local_timezone.h"

namespace meridale {

// Resolves the system zone of one platform. Each call reads the system again.
class Provider {
 public:
  virtual ~Provider() = default;
  // Throws LocalTimezoneUnavailableException when no zone can be resolved.
  virtual NamedLocalTimezone resolve() const = 0;
};

}  // namespace meridale
