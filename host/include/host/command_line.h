#pragma once

#include <string>
#include <vector>

namespace meridale {

// The arguments after the program's name. One that is not valid UTF-8 becomes an empty text, so
// the count and the order stay as given.
std::vector<std::string> commandLineArgumentsUtf8(int argc, const char* const* argv);

// What the command line asks of the program before anything starts.
struct CommandLineRequest {
  enum class Action {
    run,      // start: the window program, or the background part with --reminders
    help,     // print the usage and end with 0
    version,  // print the version and end with 0
    refuse,   // an unknown option: say so and end with 2
  };
  Action action = Action::run;
  std::string refused;  // the unknown option, as given
};

// Reads the options: ours (--help, --version, --reminders) and the ones Qt takes (-platform,
// -display, -session, ... with one or two dashes). Other words are the application's and pass
// unchanged, as does everything after "--". An unknown option wins over --help and --version.
CommandLineRequest readCommandLine(const std::vector<std::string>& arguments);

// `meridale --help` and `meridale --version`, each ending in a line feed.
std::string commandLineHelp();
std::string commandLineVersion();
// What an unknown option prints on standard error.
std::string commandLineRefusal(const std::string& option);

}  // namespace meridale
