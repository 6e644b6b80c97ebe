#pragma once

#include <string>
#include <vector>

namespace meridale {

// The arguments after the program's name. One that is not valid UTF-8 becomes an empty text, so
// the count and the order stay as given.
std::vector<std::string> commandLineArgumentsUtf8(int argc, const char* const* argv);

}  // namespace meridale
