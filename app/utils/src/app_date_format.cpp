/*
 * Turns local date-times into display text for one locale, in a 12-hour or 24-hour style and with
 * the chosen digits. The factories take the locale tag and digits from AppNumberFormat and the
 * clock style from the settings box. Display methods send a pattern, or a skeleton first resolved
 * to a pattern, through format(), which has ICU write the text and then maps its digits.
 * InputDateFormat stays outside that path: it formats and parses with one fixed pattern and does
 * no digit mapping.
 */
#include "utils/app_date_format.h"

#include "box_store/box.h"
#include "icu_formatters.h"

#include <unicode/udatpg.h>

namespace meridale {
namespace {

bool use24HourSetting(const Box& settings) {
  return settings.getBool(AppDateFormat::kUse24HourFormatKey, false);
}

// The picker's fields are plain ASCII in every language: an English locale with Latin digits.
const std::string kInputLocaleTag = "en-US";

}  // namespace

AppDateFormat::AppDateFormat(std::string localeTag, bool use24HourFormat,
                             NumberingSystem numberingSystem)
    : localeTag_(std::move(localeTag)),
      use24HourFormat_(use24HourFormat),
      numberingSystem_(numberingSystem) {}

AppDateFormat AppDateFormat::of(const QObject* context, const Box& settings) {
  const AppNumberFormat numbers = AppNumberFormat::of(context, &settings);
  return AppDateFormat(numbers.localeTag(), use24HourSetting(settings), numbers.numberingSystem());
}

AppDateFormat AppDateFormat::of(const QObject* context, const Box* settings) {
  // Without a settings box the clock style falls back to 12-hour, while AppNumberFormat still
  // picks the language's native digits.
  if (settings != nullptr) return of(context, *settings);
  const AppNumberFormat numbers = AppNumberFormat::of(context, nullptr);
  return AppDateFormat(numbers.localeTag(), false, numbers.numberingSystem());
}

AppDateFormat AppDateFormat::detached(const Box& settings) {
  const auto numbers = AppNumberFormat::detached(settings);
  return AppDateFormat(numbers->localeTag(), use24HourSetting(settings),
                       numbers->numberingSystem());
}

// Maps digits alone, so commas and points that belong to a date pattern stay as ICU wrote them.
QString AppDateFormat::clean(const QString& text) const {
  return numbers().digits(text);
}

QString AppDateFormat::format(const QString& pattern, const LocalDateTime& dateTime) const {
  return clean(icu_formatters::formatDate(localeTag_, pattern, dateTime));
}

// The skeleton names only the wanted fields; their order and punctuation come from the locale's
// best pattern.
QString AppDateFormat::formatSkeleton(const QString& skeleton,
                                      const LocalDateTime& dateTime) const {
  return format(icu_formatters::bestPattern(localeTag_, skeleton), dateTime);
}

QString AppDateFormat::fieldName(Field field) const {
  switch (field) {
    case Field::day:
      return icu_formatters::fieldDisplayName(localeTag_, UDATPG_DAY_FIELD);
    case Field::hour:
      return icu_formatters::fieldDisplayName(localeTag_, UDATPG_HOUR_FIELD);
    case Field::minute:
      return icu_formatters::fieldDisplayName(localeTag_, UDATPG_MINUTE_FIELD);
    case Field::dayPeriod:
      return icu_formatters::fieldDisplayName(localeTag_, UDATPG_DAYPERIOD_FIELD);
  }
  return {};
}

QString AppDateFormat::time(const LocalDateTime& dateTime) const {
  return format(use24HourFormat_ ? QStringLiteral("HH:mm") : QStringLiteral("h:mm a"), dateTime);
}

// Unlike time(), the 24-hour style here does not pad the hour: 09:05 gives "9:05", where time()
// gives "09:05".
QString AppDateFormat::timeWithoutDayPeriod(const LocalDateTime& dateTime) const {
  return format(use24HourFormat_ ? QStringLiteral("H:mm") : QStringLiteral("h:mm"), dateTime);
}

// The pattern carries its own leading space, so the suffix can follow the other pieces directly:
// 21:05:07 in English builds up as "9:05", ":07" and " PM". In 24-hour style it is empty and can
// be appended all the same.
QString AppDateFormat::dayPeriodSuffix(const LocalDateTime& dateTime) const {
  if (use24HourFormat_) return QString();
  return format(QStringLiteral(" a"), dateTime);
}

QString AppDateFormat::secondsSuffix(const LocalDateTime& dateTime) const {
  return format(QStringLiteral(":ss"), dateTime);
}

QString AppDateFormat::weekdayMonthDay(const LocalDateTime& dateTime) const {
  return formatSkeleton(QStringLiteral("MMMEd"), dateTime);
}

QString AppDateFormat::mediumDate(const LocalDateTime& dateTime) const {
  return formatSkeleton(QStringLiteral("yMMMd"), dateTime);
}

QString AppDateFormat::longDate(const LocalDateTime& dateTime) const {
  return formatSkeleton(QStringLiteral("yMMMMd"), dateTime);
}

const InputDateFormat& InputDateFormat::timeInput() {
  static const InputDateFormat format(QStringLiteral("hh:mm a"));
  return format;
}

const InputDateFormat& InputDateFormat::numericDateInput() {
  static const InputDateFormat format(QStringLiteral("dd/MM/yyyy"));
  return format;
}

QString InputDateFormat::format(const LocalDateTime& dateTime) const {
  return icu_formatters::formatDate(kInputLocaleTag, pattern_, dateTime);
}

// Text the parser rejects gives nullopt, and whatever it left in `result` is dropped.
std::optional<LocalDateTime> InputDateFormat::parse(const QString& text) const {
  LocalDateTime result;
  if (!icu_formatters::parseDate(kInputLocaleTag, pattern_, text, result)) return std::nullopt;
  return result;
}

}  // namespace meridale
