/*
 * Turns the program's arguments into UTF-8 texts, decides from them whether to run, print
 * something or refuse, and builds the texts for those outcomes. The reader leaves the list as it
 * is, so the same list can be handed on to the application afterwards. Nothing here prints, exits
 * or needs a Qt application object, so it can all run before one exists.
 */
#include "host/command_line.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <string_view>

#include "host/version.h"

namespace meridale {

namespace {
// Stateless makes a sequence cut off at the end count as an error; a decoder with state would hold
// its bytes back and wait for more input.
bool isValidUtf8(const char* text) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoding happens only when the result is turned into a QString, so this variable is needed
  // although its text is not: without it the error flag would never be set.
  const QString decoded = decoder.decode(QByteArrayView(text));
  return !decoder.hasError();
}

// Qt's own options (QGuiApplication, QApplication and the X11 platform), which it takes out of
// the arguments itself. The first ones take a value, in the next argument or after "=".
constexpr std::array<std::string_view, 15> kQtOptionsWithValue{"platform",
                                                               "platformpluginpath",
                                                               "platformtheme",
                                                               "plugin",
                                                               "qwindowgeometry",
                                                               "qwindowicon",
                                                               "qwindowtitle",
                                                               "session",
                                                               "display",
                                                               "geometry",
                                                               "name",
                                                               "title",
                                                               "visual",
                                                               "style",
                                                               "stylesheet"};
// These take no following argument, so the next one is read in its own right. One written with "="
// is found as well, since the name is cut there before the lookup.
constexpr std::array<std::string_view, 6> kQtFlags{"reverse", "widgetcount", "nograb",
                                                   "dograb",  "sync",        "qmljsdebugger"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}
}  // namespace

std::vector<std::string> commandLineArgumentsUtf8(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  // Starts at 1 to leave out the program's name. An argc of 0 or a null argv gives an empty list,
  // and a null entry becomes an empty text like an invalid one.
  for (int i = 1; i < argc && argv != nullptr; ++i) {
    const char* argument = argv[i];
    arguments.emplace_back(argument != nullptr && isValidUtf8(argument) ? argument : "");
  }
  return arguments;
}

CommandLineRequest readCommandLine(const std::vector<std::string>& arguments) {
  CommandLineRequest request;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // What was found so far holds: "--help -- --bogus" still asks for help.
    if (argument == "--") break;
    // Words (and a lone "-") are the application's.
    if (argument.size() < 2 || argument.front() != '-') continue;
    if (argument == "--help" || argument == "-h") {
      // The first of help and version wins, so "--version --help" prints the version. The scan
      // goes on all the same, because an unknown option further along must still turn the request
      // into a refusal.
      if (request.action == CommandLineRequest::Action::run) {
        request.action = CommandLineRequest::Action::help;
      }
      continue;
    }
    if (argument == "--version") {
      if (request.action == CommandLineRequest::Action::run) {
        request.action = CommandLineRequest::Action::version;
      }
      continue;
    }
    // Accepted without an action of their own: the request stays as it was, and the words remain
    // in the arguments for the code that acts on them.
    if (argument == "--reminders" || argument == "--self-test") continue;
    // Qt reads its options with one dash or two.
    std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
    const std::size_t equals = name.find('=');
    const bool valueAttached = equals != std::string_view::npos;
    // "--platform=offscreen" becomes the name "platform" with its value attached, so the argument
    // after it is not skipped.
    if (valueAttached) name = name.substr(0, equals);
    if (contains(kQtOptionsWithValue, name)) {
      // In "-title --help" the second word is the title, not a request for help. When the option
      // comes last, the index moves past the end and the loop simply stops.
      if (!valueAttached) ++i;  // its value, whatever it looks like
      continue;
    }
    if (contains(kQtFlags, name)) continue;
    // The first unknown option ends the scan and replaces a help or version request found earlier.
    // Ours match only as whole words, so "--help=x" and "-version" are refused too.
    return {CommandLineRequest::Action::refuse, std::string(argument)};
  }
  return request;
}

std::string commandLineHelp() {
  return "Usage: meridale [OPTION]...\n"
         "Meridale, a world clock and time-zone planner: the people and places you keep, each\n"
         "with its local time and sky.\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "      --version  show the version and exit\n"
         "      --reminders\n"
         "                 show the queued reminders without opening a window (started at\n"
         "                 login while reminders are queued)\n"
         "      --self-test\n"
         "                 make every view and page once after starting, print what was made\n"
         "                 and exit (1 when a page cannot be made, abort when a view lacks a\n"
         "                 service)\n"
         "\n"
         "Qt's own options (-platform, -display, -session, -style, ...) are taken as well.\n"
         "A second start shows the window of the one already running.\n"
         "Data and settings: ~/.local/share/Meridale.\n";
}

std::string commandLineVersion() {
  return std::string("Meridale ") + kProductVersion + "\n";
}

std::string commandLineRefusal(const std::string& option) {
  return "meridale: unknown option '" + option + "'\nTry 'meridale --help' for more information.\n";
}

}  // namespace meridale
