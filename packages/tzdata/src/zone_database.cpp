#include "tzdata/zone_database.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include <QFile>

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
};

// Every zone file's name, from the build.
constexpr const char* kZoneNames[] = {
#include "zone_names.inc"
};

Index buildIndex() {
  Index index;
  index.release = readResource(kRoot + "version").trimmed().toStdString();
  for (const char* zone : kZoneNames) index.zoneOf.emplace(zone, zone);
  for (const QByteArray& line : readResource(kRoot + "links.tsv").split('\n')) {
    const qsizetype tab = line.indexOf('\t');
    if (tab < 0) continue;
    index.zoneOf.emplace(line.left(tab).toStdString(), line.mid(tab + 1).toStdString());
  }
  index.names.reserve(index.zoneOf.size());
  for (const auto& entry : index.zoneOf) index.names.push_back(entry.first);
  return index;
}

const Index& index() {
  static const Index instance = buildIndex();
  return instance;
}

}  // namespace

const std::string& ZoneDatabase::release() {
  return index().release;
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
  const auto zone = zoneOf(name);
  if (!zone) return std::nullopt;
  const QByteArray data = readResource(kRoot + "zoneinfo/" + QString::fromStdString(*zone));
  return data.toStdString();
}

}  // namespace meridale
