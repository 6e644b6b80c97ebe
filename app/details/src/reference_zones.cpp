/*
 * Supplies the zones that a time difference can be measured against: the list to pick from, the
 * search over it, and the label and location of a stored choice. Stored text goes through
 * referenceName before a location is looked up, so a name the world map lacks, such as
 * "Mars/Olympus_Mons", ends as UTC.
 */
#include "details/reference_zones.h"

#include <algorithm>

#include <core/time/world_map.h>

namespace meridale {

namespace {

const QString kUtc = QStringLiteral("UTC");

}  // namespace

// Built on the first call and shared by later ones. UTC is held back from the sort and put in
// front, so it stands in the list once.
const QStringList& referenceTimezones() {
  static const QStringList zones = [] {
    std::vector<std::string> names;
    for (const auto& [name, location] : WorldMap::locations()) {
      if (name != "UTC") names.push_back(name);
    }
    // Zone names are ASCII, so byte order is code-unit order.
    std::sort(names.begin(), names.end());
    QStringList list{kUtc};
    list.reserve(static_cast<qsizetype>(names.size()) + 1);
    for (const auto& name : names) list << QString::fromStdString(name);
    return list;
  }();
  return zones;
}

QString referenceName(const QString& stored) {
  if (stored == kUtc) return kUtc;
  return WorldMap::contains(stored.toStdString()) ? stored : kUtc;
}

// Without a slash lastIndexOf gives -1, so mid(0) keeps all of "UTC";
// "America/Argentina/Buenos_Aires" becomes "Buenos Aires".
QString referenceDisplayName(const QString& name) {
  QString text = name.mid(name.lastIndexOf(u'/') + 1);
  text.replace(u'_', u' ');
  return text;
}

std::shared_ptr<const TimeZoneLocation> referenceLocation(const QString& stored) {
  const QString name = referenceName(stored);
  if (name == kUtc) return WorldMap::utc();
  return WorldMap::getLocation(name.toStdString());
}

bool matchReferenceTimezone(const QString& zoneName, const QString& query) {
  const QString q = query.trimmed().toLower();
  if (q.isEmpty()) return true;
  const QString n = zoneName.toLower();
  if (n.contains(q)) return true;
  // Second try with spaces for underscores, so that "new york" finds "America/New_York";
  // "new_york" has matched above.
  return QString(n).replace(u'_', u' ').contains(q);
}

}  // namespace meridale
