#include "main/entry_arguments.h"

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

}  // namespace meridale
