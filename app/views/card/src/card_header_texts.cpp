/*
 * Makes the texts of a card's header: its titles, and the chip that tells the time difference
 * between two zones.
 */
#include "card/card_header_texts.h"

#include <utils/app_number_format.h>
#include <utils/utils.h>

namespace meridale {

namespace {

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

CardTitles cardTitles(const Entity& entity, const std::optional<QString>& title) {
  // The entity must have a user location; it is read without a test.
  const LocationModel& location = *entity.userLocation();
  const std::optional<std::string> name = entity.displayName();
  const std::optional<std::string> placeSubtitle = location.subtitle();
  CardTitles result;
  if (title) {
    result.title = *title;
  } else if (name) {
    result.title = qs(*name);
  } else {
    result.title = qs(location.name());
    // Here the place itself is the title, so its subtitle stands alone; under a given title or a
    // name, both move down into one line, as in "Lisbon (Portugal)".
    if (placeSubtitle) result.subtitle = qs(*placeSubtitle);
    return result;
  }
  QString subtitle = qs(location.name());
  if (placeSubtitle) subtitle += QStringLiteral(" (%1)").arg(qs(*placeSubtitle));
  result.subtitle = subtitle;
  return result;
}

std::chrono::microseconds timeDifferenceAt(const TimeZoneLocation& mine,
                                           const TimeZoneLocation& theirs, TimePoint instant) {
  // Theirs minus mine, so positive means they are ahead: +2 h against -5 h gives +7 h. Offsets are
  // taken at the instant, because daylight saving can change the difference during the year.
  return std::chrono::duration_cast<std::chrono::microseconds>(theirs.offsetAt(instant) -
                                                               mine.offsetAt(instant));
}

DifferenceChip differenceChip(std::chrono::microseconds difference, const AppNumberFormat& numbers,
                              bool showZero, const QString& noDifferenceText) {
  DifferenceChip chip;
  const double hours = calculateDurationDifference(difference);
  QColor fill;
  if (hours > 0) {
    chip.tone = DifferenceTone::ahead;
    fill = QColor::fromRgba(0xFF00C853);
  } else if (hours < 0) {
    chip.tone = DifferenceTone::behind;
    fill = QColor::fromRgba(0xFFD50000);
  } else {
    chip.tone = DifferenceTone::same;
    fill = QColor::fromRgba(0xFF616161);
  }
  fill.setAlphaF(0.25f);
  chip.fill = fill;
  // Tests the exact difference and not `hours`, so the zero text appears only when the two offsets
  // are equal.
  if (difference.count() != 0) {
    chip.text = numbers.durationClock(difference);
  } else {
    chip.text = showZero ? QStringLiteral("0:00") : noDifferenceText;
  }
  return chip;
}

}  // namespace meridale
