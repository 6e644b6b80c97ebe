#pragma once

#include <QString>

#include <core/time/local_date_time.h>

namespace meridale {

class AppDateFormat;

// What a live clock shows: the time line in three runs (hours and minutes; seconds; the day
// period, each suffix empty when not shown) and the date line.
struct ClockTexts {
  QString time;
  QString seconds;
  QString dayPeriod;
  QString date;
  // The shown day of the month differs from the viewer's.
  bool otherDay = false;
  bool operator==(const ClockTexts&) const = default;
};

// `viewerDay` is the day of the month of the viewer's own wall clock; only the day of the month
// is compared, so a day exactly a month away is not marked.
ClockTexts clockTexts(const LocalDateTime& shown, const AppDateFormat& format, bool showSeconds,
                      bool showDate, bool markOtherDay, int viewerDay);

}  // namespace meridale
