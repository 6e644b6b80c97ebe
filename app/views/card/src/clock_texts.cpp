#include "card/clock_texts.h"

#include <QCache>

#include <array>
#include <string>

#include <utils/app_date_format.h>

namespace meridale {

namespace {

ClockTexts formatClockTexts(const LocalDateTime& shown, const AppDateFormat& format,
                            bool showSeconds, bool showDate) {
  ClockTexts texts;
  texts.time = format.timeWithoutDayPeriod(shown);
  if (showSeconds) texts.seconds = format.secondsSuffix(shown);
  if (!format.use24HourFormat()) texts.dayPeriod = format.dayPeriodSuffix(shown);
  if (showDate) texts.date = format.mediumDate(shown);
  return texts;
}

}  // namespace

ClockTexts clockTexts(const LocalDateTime& shown, const AppDateFormat& format, bool showSeconds,
                      bool showDate, bool markOtherDay, int viewerDay) {
  // Cards in one zone show the same texts: a scrub across many cards formats each text once.
  static QCache<QByteArray, ClockTexts> cache(256);
  // The locale's tag, then the fields' own bytes: made at every step of a scrub, for each card.
  const std::string& tag = format.localeTag();
  const std::array<int, 9> fields{shown.year,
                                  shown.month,
                                  shown.day,
                                  shown.hour,
                                  shown.minute,
                                  showSeconds ? shown.second : -1,
                                  format.use24HourFormat() ? 1 : 0,
                                  static_cast<int>(format.numberingSystem()),
                                  showDate ? 1 : 0};
  QByteArray key;
  key.reserve(static_cast<qsizetype>(tag.size() + 1 + sizeof fields));
  key.append(tag.data(), static_cast<qsizetype>(tag.size()));
  key.append('\0');
  key.append(reinterpret_cast<const char*>(fields.data()), sizeof fields);
  ClockTexts texts;
  if (const ClockTexts* hit = cache.object(key)) {
    texts = *hit;
  } else {
    texts = formatClockTexts(shown, format, showSeconds, showDate);
    cache.insert(key, new ClockTexts(texts));
  }
  texts.otherDay = markOtherDay && shown.day != viewerDay;
  return texts;
}

}  // namespace meridale
