/*
 * Gives each crash level the lower-case name that the envelope carries.
 */
#include "crash_reporting/crash_reporting_client.h"

namespace meridale {

std::string_view memberName(CrashLevel level) {
  switch (level) {
    case CrashLevel::debug:
      return "debug";
    case CrashLevel::info:
      return "info";
    case CrashLevel::warning:
      return "warning";
    case CrashLevel::error:
      return "error";
    case CrashLevel::fatal:
      return "fatal";
  }
  // Reached only by a value outside the enumerators, such as from a cast.
  return "error";
}

}  // namespace meridale
