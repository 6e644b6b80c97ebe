#include "card/clock_texts.h"

#include <utils/app_date_format.h>

namespace meridale {

ClockTexts clockTexts(const LocalDateTime& shown, const AppDateFormat& format, bool showSeconds,
                      bool showDate, bool markOtherDay, int viewerDay) {
  ClockTexts texts;
  texts.time = format.timeWithoutDayPeriod(shown);
  if (showSeconds) texts.seconds = format.secondsSuffix(shown);
  if (!format.use24HourFormat()) texts.dayPeriod = format.dayPeriodSuffix(shown);
  if (showDate) texts.date = format.mediumDate(shown);
  texts.otherDay = markOtherDay && shown.day != viewerDay;
  return texts;
}

}  // namespace meridale
