#include "tzdata/zone_database.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace meridale {

namespace {

const QString kRoot = QStringLiteral(":/meridale/tzdata/");

QByteArray readResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("zone database: missing resource " + path.toStdString());
  return file.readAll();
}

struct Index {
  std::string release;
  std::vector<std::string> names;
  // Link name to zone name; zones map to themselves.
  std::map<std::string, std::string, std::less<>> zoneOf;
  // Empty for the built-in files.
  QString folder;
  // Of a system index: the names served from the built-in files.
  std::map<std::string, std::string, std::less<>> builtInZones;
};

// Every zone file's name, from the build.
constexpr const char* kZoneNames[] = {
#include "zone_names.inc"
};

void listNames(Index& index) {
  index.names.reserve(index.zoneOf.size());
  for (const auto& entry : index.zoneOf) index.names.push_back(entry.first);
}

Index builtInIndex() {
  Index index;
  index.release = readResource(kRoot + "version").trimmed().toStdString();
  for (const char* zone : kZoneNames) index.zoneOf.emplace(zone, zone);
  for (const QByteArray& line : readResource(kRoot + "links.tsv").split('\n')) {
    const qsizetype tab = line.indexOf('\t');
    if (tab < 0) continue;
    index.zoneOf.emplace(line.left(tab).toStdString(), line.mid(tab + 1).toStdString());
  }
  listNames(index);
  return index;
}

// A name of the system's index must stay inside its folder.
bool isZoneName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name == "Factory") return false;
  for (std::size_t start = 0; start <= name.size();) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' ||
           c == '+' || c == '.';
  });
}

// The system's index, from its tzdata.zi: the release on its "# version" line, zones on "Z"
// lines, links on "L" lines. nullopt when the folder has no readable one.
std::optional<Index> systemIndex(const QString& folder) {
  if (folder.isEmpty()) return std::nullopt;
  QFile file(folder + QStringLiteral("/tzdata.zi"));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  Index index;
  index.folder = folder;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine().trimmed();
    if (line.startsWith("# version ")) {
      index.release = line.mid(10).trimmed().toStdString();
    } else if (line.startsWith("Z ")) {
      const QList<QByteArray> fields = line.simplified().split(' ');
      if (fields.size() >= 2 && isZoneName(fields[1].toStdString()))
        index.zoneOf.insert_or_assign(fields[1].toStdString(), fields[1].toStdString());
    } else if (line.startsWith("L ")) {
      const QList<QByteArray> fields = line.simplified().split(' ');
      if (fields.size() >= 3 && isZoneName(fields[1].toStdString()) &&
          isZoneName(fields[2].toStdString()))
        index.zoneOf.emplace(fields[2].toStdString(), fields[1].toStdString());
    }
  }
  // A link to a zone the file does not list leads nowhere.
  std::erase_if(index.zoneOf, [&](const auto& entry) {
    return entry.first != entry.second && !index.zoneOf.contains(entry.second);
  });
  if (index.release.empty() || index.zoneOf.empty()) return std::nullopt;
  listNames(index);
  return index;
}

QString defaultSystemFolder() {
  const QByteArray tzdir = qgetenv("TZDIR");
  if (!tzdir.isEmpty()) return QString::fromLocal8Bit(tzdir);
#ifdef Q_OS_LINUX
  return QStringLiteral("/usr/share/zoneinfo");
#else
  return QString();
#endif
}

struct State {
  std::mutex mutex;
  std::optional<QString> folderOverride;
  // What the system's index was read from, so an unchanged file is not read again.
  QString seenFolder;
  qint64 seenSize = -1;
  QDateTime seenModified;
  bool seen = false;
  std::shared_ptr<const Index> builtIn;
  std::shared_ptr<const Index> current;
  // Every index ever in use stays alive: callers hold references into them.
  std::vector<std::shared_ptr<const Index>> kept;
};

State& state() {
  static State instance;
  return instance;
}

QString folderOf(const State& s) {
  return s.folderOverride ? *s.folderOverride : defaultSystemFolder();
}

// Caller holds the mutex. True when the index in use changed.
bool look(State& s) {
  if (!s.builtIn) {
    s.builtIn = std::make_shared<const Index>(builtInIndex());
    s.kept.push_back(s.builtIn);
  }
  const QString folder = folderOf(s);
  const QFileInfo info(folder + QStringLiteral("/tzdata.zi"));
  const qint64 size = info.exists() ? info.size() : -1;
  const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
  if (s.seen && s.current && folder == s.seenFolder && size == s.seenSize &&
      modified == s.seenModified)
    return false;
  s.seen = true;
  s.seenFolder = folder;
  s.seenSize = size;
  s.seenModified = modified;

  std::shared_ptr<const Index> next = s.builtIn;
  if (auto system = systemIndex(folder);
      system && ZoneDatabase::isNewer(system->release, s.builtIn->release)) {
    // Names the system leaves out (a distribution may package old names apart) are still
    // served, from the built-in files, so no stored zone goes missing.
    // An old name whose zone the system has links to the system's zone.
    std::map<std::string, std::string, std::less<>> linked;
    for (const auto& [name, zone] : s.builtIn->zoneOf) {
      if (system->zoneOf.contains(name)) continue;
      if (system->zoneOf.contains(zone)) {
        linked.emplace(name, zone);
      } else {
        system->builtInZones.emplace(name, zone);
      }
    }
    system->zoneOf.merge(linked);
    for (const auto& [name, zone] : system->builtInZones) system->zoneOf.emplace(name, zone);
    system->names.clear();
    listNames(*system);
    next = std::make_shared<const Index>(std::move(*system));
  }
  const bool changed =
      !s.current || next->release != s.current->release || next->folder != s.current->folder;
  if (!changed) return false;
  s.current = std::move(next);
  s.kept.push_back(s.current);
  return true;
}

const Index& index() {
  State& s = state();
  const std::lock_guard lock(s.mutex);
  if (!s.current) look(s);
  return *s.current;
}

std::optional<std::string> readFile(const Index& from, const std::string& name,
                                    const std::string& zone) {
  if (!from.folder.isEmpty() && !from.builtInZones.contains(name)) {
    QFile file(from.folder + QLatin1Char('/') + QString::fromStdString(zone));
    if (file.open(QIODevice::ReadOnly)) return file.readAll().toStdString();
    // A listed zone whose file is missing: the built-in file stands in, if there is one.
    const Index& builtIn = *state().builtIn;
    const auto found = builtIn.zoneOf.find(zone);
    if (found == builtIn.zoneOf.end()) return std::nullopt;
    return readFile(builtIn, zone, found->second);
  }
  return readResource(kRoot + "zoneinfo/" + QString::fromStdString(zone)).toStdString();
}

}  // namespace

const std::string& ZoneDatabase::release() {
  return index().release;
}

const std::string& ZoneDatabase::builtInRelease() {
  index();
  return state().builtIn->release;
}

bool ZoneDatabase::usesSystemFiles() {
  return !index().folder.isEmpty();
}

const std::vector<std::string>& ZoneDatabase::names() {
  return index().names;
}

bool ZoneDatabase::contains(std::string_view name) {
  return index().zoneOf.contains(name);
}

std::optional<std::string> ZoneDatabase::zoneOf(std::string_view name) {
  const auto& zones = index().zoneOf;
  const auto found = zones.find(name);
  if (found == zones.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> ZoneDatabase::zoneFile(std::string_view name) {
  const Index& in = index();
  const auto found = in.zoneOf.find(name);
  if (found == in.zoneOf.end()) return std::nullopt;
  return readFile(in, found->first, found->second);
}

bool ZoneDatabase::refresh() {
  State& s = state();
  const std::lock_guard lock(s.mutex);
  return look(s);
}

void ZoneDatabase::setSystemFolder(std::optional<std::string> folder) {
  State& s = state();
  const std::lock_guard lock(s.mutex);
  s.folderOverride =
      folder ? std::optional<QString>(QString::fromStdString(*folder)) : std::nullopt;
  s.seen = false;
}

std::string ZoneDatabase::systemFolder() {
  State& s = state();
  const std::lock_guard lock(s.mutex);
  return folderOf(s).toStdString();
}

bool ZoneDatabase::isNewer(std::string_view a, std::string_view b) {
  // A release is a year and one or more letters.
  auto split = [](std::string_view name) -> std::optional<std::pair<int, std::string_view>> {
    if (name.size() < 5) return std::nullopt;
    int year = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
      year = year * 10 + (name[i] - '0');
    }
    const std::string_view letters = name.substr(4);
    if (!std::all_of(letters.begin(), letters.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
      return std::nullopt;
    return std::pair{year, letters};
  };
  const auto left = split(a);
  if (!left) return false;
  const auto right = split(b);
  if (!right) return true;
  if (left->first != right->first) return left->first > right->first;
  // "2026z" is followed by "2026za".
  if (left->second.size() != right->second.size())
    return left->second.size() > right->second.size();
  return left->second > right->second;
}

}  // namespace meridale
