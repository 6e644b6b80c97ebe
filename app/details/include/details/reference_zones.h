#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

#include <core/time/time_zone_location.h>

namespace meridale {

// The zones a details page can measure offsets from: "UTC" first, then every other zone name of
// the loaded database in code-unit order. Built once.
const QStringList& referenceTimezones();

// The stored reference as the tile uses it: a name the database does not know reads "UTC" (the
// stored text itself is left alone).
QString referenceName(const QString& stored);
// The part after the last "/", with blanks for "_": "America/Argentina/Buenos_Aires" reads
// "Buenos Aires".
QString referenceDisplayName(const QString& name);
// The database location of `referenceName(stored)`.
std::shared_ptr<const TimeZoneLocation> referenceLocation(const QString& stored);

// The zone menu's search: the query trimmed and lower-cased is found in the zone name, or in the
// name with blanks for "_". A blank query matches every zone.
bool matchReferenceTimezone(const QString& zoneName, const QString& query);

}  // namespace meridale
