#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <limits>

#include <core/location/location_model.h>
#include <records/clock.h>

namespace meridale {

class AppDateFormat;
class AppLocalizations;
class AppNumberFormat;

// What one result tile of the location search shows: its texts by kind, the live clock of its
// place and the sky's hour there. A country with other than one zone also carries a row per
// zone and whether its list is expanded. Immutable apart from the clock and the expansion.
class LocationResult : public QObject {
  Q_OBJECT
  // The location's "type" code: timezone, timezone_offset, geoname, country, abbr_group.
  Q_PROPERTY(QString kind READ kind CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
  Q_PROPERTY(QString thirdLine READ thirdLine CONSTANT)
  // The chip under the clock (empty: none) and its icon name (empty: none).
  Q_PROPERTY(QString chipText READ chipText CONSTANT)
  Q_PROPERTY(QString chipIcon READ chipIcon CONSTANT)
  Q_PROPERTY(QString recommendedText READ recommendedText CONSTANT)
  // Countries: the continent's name, the zone rows and their count.
  Q_PROPERTY(QString continent READ continent CONSTANT)
  Q_PROPERTY(QString countryChipText READ countryChipText CONSTANT)
  Q_PROPERTY(QList<QObject*> zones READ zones CONSTANT)
  Q_PROPERTY(int zoneCount READ zoneCount CONSTANT)
  Q_PROPERTY(QString zoneCountText READ zoneCountText CONSTANT)
  Q_PROPERTY(bool expandable READ expandable CONSTANT)
  Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
  // The list's visible part: 1, or 3/n while a long list is collapsed.
  Q_PROPERTY(double heightFactor READ heightFactor NOTIFY expandedChanged)
  Q_PROPERTY(QString timeText READ timeText NOTIFY clockChanged)
  Q_PROPERTY(QString secondsText READ secondsText NOTIFY clockChanged)
  Q_PROPERTY(QString dayPeriodText READ dayPeriodText NOTIFY clockChanged)
  Q_PROPERTY(bool otherDay READ otherDay NOTIFY clockChanged)
  // Hours since local midnight at the place, and its solar events in hours (NaN: unknown).
  Q_PROPERTY(double skyHour READ skyHour NOTIFY clockChanged)
  Q_PROPERTY(double sunrise READ sunrise CONSTANT)
  Q_PROPERTY(double noon READ noon CONSTANT)
  Q_PROPERTY(double sunset READ sunset CONSTANT)

 public:
  static constexpr double kNoHour = std::numeric_limits<double>::quiet_NaN();

  LocationResult(LocationModelPtr model, const AppLocalizations& texts,
                 const AppNumberFormat& numbers, QObject* parent = nullptr);

  const LocationModelPtr& model() const { return model_; }
  // The location a tap on zone row `zoneIndex` (or on the tile, for -1) chooses.
  LocationModelPtr choice(int zoneIndex = -1) const;

  // The place's clock at `now`, marked when its day of the month differs from the viewer's.
  void refreshClock(TimePoint now, int viewerDay, const AppDateFormat& format, bool showSeconds);

  // Flips the list of a country with more than three zones; does nothing otherwise.
  Q_INVOKABLE void toggleExpanded();

  QString kind() const { return kind_; }
  QString title() const { return title_; }
  QString subtitle() const { return subtitle_; }
  QString thirdLine() const { return thirdLine_; }
  QString chipText() const { return chipText_; }
  QString chipIcon() const { return chipIcon_; }
  QString recommendedText() const { return recommendedText_; }
  QString continent() const { return continent_; }
  QString countryChipText() const { return countryChipText_; }
  QList<QObject*> zones() const { return zones_; }
  int zoneCount() const { return zoneCount_; }
  QString zoneCountText() const { return zoneCountText_; }
  bool expandable() const { return zoneCount_ > 3; }
  bool expanded() const { return expanded_; }
  double heightFactor() const;
  QString timeText() const { return timeText_; }
  QString secondsText() const { return secondsText_; }
  QString dayPeriodText() const { return dayPeriodText_; }
  bool otherDay() const { return otherDay_; }
  double skyHour() const { return skyHour_; }
  double sunrise() const { return sunrise_; }
  double noon() const { return noon_; }
  double sunset() const { return sunset_; }

 signals:
  void expandedChanged();
  void clockChanged();

 private:
  LocationModelPtr model_;
  QString kind_, title_, subtitle_, thirdLine_, chipText_, chipIcon_, recommendedText_;
  QString continent_, countryChipText_, zoneCountText_;
  QList<QObject*> zones_;
  int zoneCount_ = 0;
  bool expanded_ = true;
  QString timeText_, secondsText_, dayPeriodText_;
  bool otherDay_ = false;
  double skyHour_ = kNoHour;
  double sunrise_ = kNoHour;
  double noon_ = kNoHour;
  double sunset_ = kNoHour;
};

// The subtitle of a place: its intermediate names and country, or its country alone, or
// nothing for a place that is itself a country.
QString geoNameSubtitle(const LocationModel& place);

}  // namespace meridale
