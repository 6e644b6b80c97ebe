/*
 * Finds the system zone on Linux from three sources in a fixed order: the TZ variable, the target
 * of the localtime link, and the first line of the timezone file. Each candidate name goes through
 * zoneFor, which checks its shape, maps an old name to the current one and looks that up in the
 * built-in database; the first to pass is returned. A source that fails leaves a reason behind,
 * and when all three fail the reasons are joined into one exception.
 */
#include "local_timezone/linux_provider.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "local_timezone/local_timezone_exception.h"
#include "local_timezone/windows_zones.h"
#include "tzdata/zone_database.h"

namespace meridale {

namespace {

std::string inQuotes(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// Known to the built-in database, whatever the system has installed.
bool isKnownZone(const std::string& id) {
  return ZoneDatabase::contains(id);
}

// A zone for `name`, or none with `why` set.
std::optional<NamedLocalTimezone> zoneFor(const std::string& raw, const std::string& name,
                                          std::string& why, const std::string& source) {
  if (isPlausibleZoneName(name)) {
    // The old name is mapped before the database check, so only the current name has to be known
    // there. "Europe/Kiev" yields the id "Europe/Kyiv" and stays as the name.
    std::string id = canonicalizeTimezoneId(name);
    if (isKnownZone(id)) return NamedLocalTimezone(raw, name, std::move(id));
  }
  why = source + ", which is not a zone of the time-zone database";
  return std::nullopt;
}

}  // namespace

LinuxProvider::LinuxProvider()
    : LinuxProvider(Sources{.tzVariable = []() -> std::optional<std::string> {
        const char* value = std::getenv("TZ");
        if (value == nullptr) return std::nullopt;
        return std::string(value);
      }}) {}

const LinuxProvider& LinuxProvider::instance() {
  static const LinuxProvider provider;
  return provider;
}

std::optional<std::string> LinuxProvider::zoneNameFromPath(const std::string& path) {
  static const std::string kFolder = "zoneinfo/";
  const auto at = path.find(kFolder);
  // Only the first "zoneinfo/" counts, and it must begin a path component: in
  // "/usr/share/myzoneinfo/Europe/Berlin" the character before it is 'y', so there is no name.
  if (at == std::string::npos || (at > 0 && path[at - 1] != '/')) return std::nullopt;
  std::string name = path.substr(at + kFolder.size());
  // At most one variant folder is removed: "posix/Asia/Tokyo" becomes "Asia/Tokyo".
  for (const char* variant : {"posix/", "right/"}) {
    if (name.starts_with(variant)) {
      name.erase(0, std::char_traits<char>::length(variant));
      break;
    }
  }
  if (name.empty()) return std::nullopt;
  return name;
}

NamedLocalTimezone LinuxProvider::resolve() const {
  std::vector<std::string> reasons;
  std::string why;

  // An empty TZ is taken as unset: it is far more often a stray export than a wish for UTC.
  const auto tz = sources_.tzVariable ? sources_.tzVariable() : std::nullopt;
  if (tz && !tz->empty()) {
    std::string value = tz->front() == ':' ? tz->substr(1) : *tz;
    // An absolute path outside zoneinfo keeps its value, and zoneFor then refuses it because it
    // does not begin with a letter.
    if (value.starts_with('/')) value = zoneNameFromPath(value).value_or(value);
    if (auto zone = zoneFor(*tz, value, why, "TZ is set to " + inQuotes(*tz))) return *zone;
    reasons.push_back(why);
  } else {
    reasons.emplace_back("TZ is not set");
  }

  std::error_code error;
  // With an error_code, a missing path or a plain file sets error instead of throwing, and the
  // search goes on to the timezone file.
  const auto target = std::filesystem::read_symlink(sources_.localtimePath, error);
  if (!error) {
    const std::string text = target.string();
    auto name = zoneNameFromPath(text);
    if (!name) {
      // A chain of links (through /etc/alternatives, say): the final target may still tell.
      const auto resolved = std::filesystem::canonical(sources_.localtimePath, error);
      // If the chain cannot be followed to its end, name stays empty and the reason below quotes
      // the first target.
      if (!error) name = zoneNameFromPath(resolved.string());
    }
    if (name) {
      if (auto zone =
              zoneFor(text, *name, why, sources_.localtimePath + " links to " + inQuotes(text)))
        return *zone;
      reasons.push_back(why);
    } else {
      reasons.push_back(sources_.localtimePath + " links to " + inQuotes(text) +
                        ", which is outside the time-zone database");
    }
  } else {
    reasons.push_back(sources_.localtimePath + " is not a link into the time-zone database");
  }

  std::ifstream file(sources_.timezonePath);
  std::string line;
  if (file && std::getline(file, line) && !trimmed(line).empty()) {
    const std::string name = trimmed(line);
    if (auto zone = zoneFor(name, name, why, sources_.timezonePath + " names " + inQuotes(name)))
      return *zone;
    reasons.push_back(why);
  } else {
    reasons.push_back(sources_.timezonePath + " is missing or empty");
  }

  std::string reason;
  for (const auto& part : reasons) reason += (reason.empty() ? "" : "; ") + part;
  throw LocalTimezoneUnavailableException("linux", reason);
}

}  // namespace meridale
