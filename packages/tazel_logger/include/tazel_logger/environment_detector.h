#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace meridale {

using EnvironmentMap = std::map<std::string, std::string>;

// The process environment and standard output as the detector asks about them. Tests give their
// own; every query may fail, which counts as the negative answer.
class EnvironmentQuery {
 public:
  virtual ~EnvironmentQuery() = default;
  virtual EnvironmentMap environment() const = 0;
  virtual bool stdoutIsTerminal() const = 0;
  virtual bool stdoutSupportsAnsi() const = 0;
  virtual bool stdoutHasTerminal() const = 0;
  virtual std::optional<int> terminalColumns() const = 0;

  // This process.
  static const EnvironmentQuery& system();
};

struct TerminalCapabilities {
  bool ansi = false;
  bool tty = false;
  std::optional<int> width;

  friend bool operator==(const TerminalCapabilities&, const TerminalCapabilities&) = default;
  // "TerminalCapabilities(ansi: true, tty: true, width: 80)"
  std::string toString() const;
};

struct GcpEnvironment {
  friend bool operator==(GcpEnvironment, GcpEnvironment) { return true; }
};
struct AwsEnvironment {
  friend bool operator==(AwsEnvironment, AwsEnvironment) { return true; }
};
struct AzureEnvironment {
  friend bool operator==(AzureEnvironment, AzureEnvironment) { return true; }
};
struct CiEnvironment {
  friend bool operator==(CiEnvironment, CiEnvironment) { return true; }
};
struct HumanEnvironment {
  TerminalCapabilities capabilities;
  friend bool operator==(const HumanEnvironment&, const HumanEnvironment&) = default;
};

using RuntimeEnvironment =
    std::variant<GcpEnvironment, AwsEnvironment, AzureEnvironment, CiEnvironment, HumanEnvironment>;

// "GcpEnvironment", ..., "HumanEnvironment(TerminalCapabilities(...))"
std::string toString(const RuntimeEnvironment& environment);

// Tells where the process runs: a cloud platform, a build runner or a person's machine.
class EnvironmentDetector {
 public:
  explicit EnvironmentDetector(const EnvironmentQuery& query = EnvironmentQuery::system())
      : query_(query) {}

  RuntimeEnvironment detect() const;
  TerminalCapabilities detectCapabilities(
      const std::optional<EnvironmentMap>& envOverride = std::nullopt) const;

 private:
  const EnvironmentQuery& query_;
};

}  // namespace meridale
