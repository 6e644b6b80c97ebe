/*
 * Holds one argument list for the whole process; setting replaces it, which a reference from
 * entryArguments() sees too, and lookups need an exact, case-sensitive match.
 */
#include "main/entry_arguments.h"

#include <algorithm>
#include <utility>

namespace meridale {
namespace {
std::vector<std::string>& stored() {
  static std::vector<std::string> arguments;
  return arguments;
}
}  // namespace

const std::vector<std::string>& entryArguments() {
  return stored();
}

void setEntryArguments(std::vector<std::string> arguments) {
  stored() = std::move(arguments);
}

bool hasEntryArgument(std::string_view argument) {
  return std::ranges::find(stored(), argument) != stored().end();
}

}  // namespace meridale
