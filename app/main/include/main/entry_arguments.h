#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace meridale {

// The arguments the program was started with (after its own name), as the host handed them to
// the module's entry.
const std::vector<std::string>& entryArguments();
void setEntryArguments(std::vector<std::string> arguments);
// Whether `argument` is one of them.
bool hasEntryArgument(std::string_view argument);

}  // namespace meridale
