/*
 * Writes logger options as readable text and as a cache key.
 */
#include "tazel_logger/logger_options.h"

namespace meridale {

std::string LoggerOptions::toString() const {
  return "LoggerOptions(mode: " + meridale::toString(mode) +
         ", minLevel: " + (minLevel ? meridale::toString(*minLevel) : std::string("null")) +
         ", tag: " + tag.value_or("null") +
         ", skipCrashReporting: " + (skipCrashReporting ? "true" : "false") + ")";
}

// TazelLogger caches scoped loggers under this text, so an option left out here would let
// different option sets share one logger. Defaults for "Cart" give
// "Cart|m=enabled|l=null|t=null|s=false".
std::string LoggerOptions::cacheKey(std::string_view className) const {
  std::string key(className);
  key += "|m=";
  key += memberName(mode);
  key += "|l=";
  key += minLevel ? memberName(*minLevel) : std::string_view("null");
  key += "|t=";
  key += tag ? std::string_view(*tag) : std::string_view("null");
  key += "|s=";
  key += skipCrashReporting ? "true" : "false";
  return key;
}

}  // namespace meridale
