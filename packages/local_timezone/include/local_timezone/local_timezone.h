#pragma once

#include <memory>

#include "local_timezone/named_local_timezone.h"
#include "local_timezone/provider.h"

namespace meridale {

// Which IANA zone the computer is set to, through the provider of the platform it runs on.
class LocalTimezone {
 public:
  LocalTimezone() = delete;

  // Throws LocalTimezoneUnavailableException when no zone can be resolved; other errors of the
  // platform layer pass through.
  static NamedLocalTimezone getTimeZone();

  // The platform's own provider (Windows or Linux).
  static const Provider& platformProvider();

  // Replaces the provider getTimeZone uses, so callers can be tested without touching the
  // system; nullptr goes back to the platform's own.
  static void setProvider(std::shared_ptr<const Provider> provider);
};

}  // namespace meridale
