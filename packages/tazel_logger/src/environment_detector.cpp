/*
 * Works out where the program runs, so that log output can suit a cloud service, a CI job or a
 * person at a terminal. Detection reads the environment variables through a query object, which
 * lets a caller supply other answers than the real system's. The first matching group wins; with
 * no match the result is a human environment along with its terminal abilities. A query that
 * throws counts as having no answer, so detection still returns a result.
 */
#include "tazel_logger/environment_detector.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

// POSIX provides this variable but leaves its declaration to the program.
extern char** environ;

namespace meridale {

namespace {

// One name from a group is enough to identify it.
constexpr std::string_view kGcp[] = {"K_SERVICE", "GAE_SERVICE", "FUNCTION_NAME",
                                     "FUNCTION_TARGET"};
constexpr std::string_view kAws[] = {"AWS_LAMBDA_FUNCTION_NAME", "ECS_CONTAINER_METADATA_URI_V4",
                                     "ECS_CONTAINER_METADATA_URI"};
constexpr std::string_view kAzure[] = {"WEBSITE_SITE_NAME", "FUNCTIONS_WORKER_RUNTIME",
                                       "CONTAINER_APP_NAME"};
constexpr std::string_view kCi[] = {"CI",
                                    "GITHUB_ACTIONS",
                                    "GITLAB_CI",
                                    "JENKINS_URL",
                                    "CIRCLECI",
                                    "TRAVIS",
                                    "BUILDKITE",
                                    "TF_BUILD",
                                    "BITBUCKET_BUILD_NUMBER",
                                    "TEAMCITY_VERSION",
                                    "CODEBUILD_BUILD_ID"};

// Presence alone counts: a variable set to an empty value is set.
template <std::size_t N>
bool anyPresent(const EnvironmentMap& env, const std::string_view (&names)[N]) {
  return std::any_of(std::begin(names), std::end(names),
                     [&](std::string_view name) { return env.count(std::string(name)) != 0; });
}

// An unset variable and one set to an empty value look the same here; use anyPresent where the
// difference matters.
std::string valueOf(const EnvironmentMap& env, const char* name) {
  const auto found = env.find(name);
  return found == env.end() ? std::string() : found->second;
}

// Launched from an IDE's run console: colours work there though it is no terminal.
bool isIdeLaunchedConsole(const EnvironmentMap& env) {
  std::string id = valueOf(env, "__CFBundleIdentifier");
  // The names searched for below are in lower case, so the identifier is lowered first. The
  // unsigned char parameter keeps tolower defined for bytes above 127.
  std::transform(id.begin(), id.end(), id.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (id.empty()) return false;
  return id.find("jetbrains") != std::string::npos ||
         id.find("android.studio") != std::string::npos || id.find("vscode") != std::string::npos;
}

class SystemQuery final : public EnvironmentQuery {
 public:
  EnvironmentMap environment() const override {
    EnvironmentMap env;
    for (char** entry = environ; entry && *entry; ++entry) {
      std::string_view pair(*entry);
      // Cuts at the first equals sign, so "A=b=c" gives the name "A" and the value "b=c". An entry
      // without one is skipped.
      const auto equals = pair.find('=');
      if (equals == std::string_view::npos) continue;
      env.emplace(std::string(pair.substr(0, equals)), std::string(pair.substr(equals + 1)));
    }
    return env;
  }
  bool stdoutIsTerminal() const override { return ::isatty(STDOUT_FILENO) == 1; }
  // A terminal on this system understands escapes unless it says it is dumb.
  bool stdoutSupportsAnsi() const override {
    if (!stdoutIsTerminal()) return false;
    const char* term = std::getenv("TERM");
    return !(term && std::string_view(term) == "dumb");
  }
  bool stdoutHasTerminal() const override { return stdoutIsTerminal(); }
  std::optional<int> terminalColumns() const override {
    winsize size{};
    // The call fails when standard output is no terminal, and some terminals report 0 columns;
    // both mean the width is unknown.
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
    return size.ws_col;
  }
};

}  // namespace

const EnvironmentQuery& EnvironmentQuery::system() {
  // Built on first use, so it can be called during the start-up of other static objects.
  static const SystemQuery query;
  return query;
}

std::string TerminalCapabilities::toString() const {
  return std::string("TerminalCapabilities(ansi: ") + (ansi ? "true" : "false") +
         ", tty: " + (tty ? "true" : "false") +
         ", width: " + (width ? std::to_string(*width) : "null") + ")";
}

std::string toString(const RuntimeEnvironment& environment) {
  // Has one overload for each kind of environment; a new kind without its own overload does not
  // compile.
  struct Visitor {
    std::string operator()(GcpEnvironment) const { return "GcpEnvironment"; }
    std::string operator()(AwsEnvironment) const { return "AwsEnvironment"; }
    std::string operator()(AzureEnvironment) const { return "AzureEnvironment"; }
    std::string operator()(CiEnvironment) const { return "CiEnvironment"; }
    std::string operator()(const HumanEnvironment& human) const {
      return "HumanEnvironment(" + human.capabilities.toString() + ")";
    }
  };
  return std::visit(Visitor{}, environment);
}

RuntimeEnvironment EnvironmentDetector::detect() const {
  // Stays empty if the query throws, which matches no group and leads to the human case.
  EnvironmentMap env;
  try {
    env = query_.environment();
  } catch (...) {
  }
  // The order decides when several groups match: with both K_SERVICE and CI set, the result is
  // GCP, not CI.
  if (anyPresent(env, kGcp)) return GcpEnvironment{};
  if (anyPresent(env, kAws)) return AwsEnvironment{};
  if (anyPresent(env, kAzure)) return AzureEnvironment{};
  if (anyPresent(env, kCi)) return CiEnvironment{};
  return HumanEnvironment{detectCapabilities(env)};
}

TerminalCapabilities EnvironmentDetector::detectCapabilities(
    const std::optional<EnvironmentMap>& envOverride) const {
  EnvironmentMap env;
  // A given map replaces the environment lookup alone; the questions about the terminal still go
  // to the query.
  if (envOverride) {
    env = *envOverride;
  } else {
    try {
      env = query_.environment();
    } catch (...) {
    }
  }
  TerminalCapabilities caps;
  try {
    caps.tty = query_.stdoutIsTerminal();
  } catch (...) {
    caps.tty = false;
  }
  if (caps.tty) {
    try {
      // Either variable settles colour support by being present, whatever TERM says.
      if (env.count("ANSICON") != 0 || env.count("WT_SESSION") != 0) {
        caps.ansi = true;
      } else if (query_.stdoutSupportsAnsi()) {
        // The query's yes is not enough: TERM must also be non-empty in the map used here. With
        // TERM unset, the system query reports support, yet colours stay off.
        caps.ansi = !valueOf(env, "TERM").empty();
      }
    } catch (...) {
      caps.ansi = false;
    }
    try {
      // Width is asked for just on a terminal; for redirected output it remains unset.
      if (query_.stdoutHasTerminal()) caps.width = query_.terminalColumns();
    } catch (...) {
      caps.width.reset();
    }
  } else {
    // Output that is no terminal, such as a pipe or file, gets colours solely when an IDE console
    // is recognised.
    caps.ansi = isIdeLaunchedConsole(env);
  }
  return caps;
}

}  // namespace meridale
