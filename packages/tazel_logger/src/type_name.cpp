/*
 * Turns the runtime's mangled type names into readable C++ names, returning the mangled text when
 * demangling fails, and can shorten a name to its last component.
 */
#include "tazel_logger/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace meridale {

std::string demangle(const char* mangled) {
  int status = 0;
  // The demangler allocates its result with malloc, so the buffer must be released with std::free.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

std::string runtimeTypeName(const std::type_info& type) {
  std::string full = demangle(type.name());
  const auto colon = full.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

}  // namespace meridale
