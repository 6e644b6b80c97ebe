#pragma once

#include <cstdint>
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

  // While a watcher follows the computer's zone, what getTimeZone gave may be kept for as long
  // as readStamp() gives the same value; 0 while nobody watches (read again every time). The
  // watcher says when it starts and stops, and calls zoneMayHaveChanged() on every notice
  // before it reads again, so that what its listeners read is fresh. A new provider moves the
  // stamp on too.
  static std::uint64_t readStamp();
  static void setWatched(bool watched);
  static void zoneMayHaveChanged();
};

}  // namespace meridale
