#pragma once

#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "core/time/local_date_time.h"
#include "core/time/time_zone.h"
#include "utils/app_number_format.h"
#include "utils/numbering_system.h"

namespace meridale {

class Box;

// Dates and times as the user reads them: the locale's names and patterns, the user's 12- or
// 24-hour choice, and the user's digits. A date-time is written as its wall-clock fields show it;
// moving it to the wanted place is the caller's business.
class AppDateFormat {
 public:
  static constexpr const char* kUse24HourFormatKey = "use_24_hour_format";

  AppDateFormat(std::string localeTag, bool use24HourFormat, NumberingSystem numberingSystem);

  // The locale of the nearest localisation scope above `context` (none is a programming error:
  // throws std::logic_error); without a settings box, 12-hour times and native digits.
  static AppDateFormat of(const QObject* context, const Box& settings);
  static AppDateFormat of(const QObject* context, const Box* settings);
  // For code outside the view tree: the stored language preference, resolved.
  static AppDateFormat detached(const Box& settings);

  const std::string& localeTag() const { return localeTag_; }
  bool use24HourFormat() const { return use24HourFormat_; }
  NumberingSystem numberingSystem() const { return numberingSystem_; }

  // "1:05 PM" / "13:05".
  QString time(const LocalDateTime& dateTime) const;
  // "1:05" / "13:05".
  QString timeWithoutDayPeriod(const LocalDateTime& dateTime) const;
  // " PM" / "".
  QString dayPeriodSuffix(const LocalDateTime& dateTime) const;
  // ":07".
  QString secondsSuffix(const LocalDateTime& dateTime) const;
  // "Tue, Jan 7".
  QString weekdayMonthDay(const LocalDateTime& dateTime) const;
  // "Jan 7, 2025".
  QString mediumDate(const LocalDateTime& dateTime) const;
  // "January 7, 2025".
  QString longDate(const LocalDateTime& dateTime) const;

  // The name of a date-time field in the user's language ("day", "hour", "minute", "AM/PM"),
  // for what reads one field alone, such as a wheel of the picker.
  enum class Field { day, hour, minute, dayPeriod };
  QString fieldName(Field field) const;

  QString time(const ZonedDateTime& dateTime) const { return time(dateTime.local); }
  QString timeWithoutDayPeriod(const ZonedDateTime& dateTime) const {
    return timeWithoutDayPeriod(dateTime.local);
  }
  QString dayPeriodSuffix(const ZonedDateTime& dateTime) const {
    return dayPeriodSuffix(dateTime.local);
  }
  QString secondsSuffix(const ZonedDateTime& dateTime) const {
    return secondsSuffix(dateTime.local);
  }
  QString weekdayMonthDay(const ZonedDateTime& dateTime) const {
    return weekdayMonthDay(dateTime.local);
  }
  QString mediumDate(const ZonedDateTime& dateTime) const { return mediumDate(dateTime.local); }
  QString longDate(const ZonedDateTime& dateTime) const { return longDate(dateTime.local); }

  bool operator==(const AppDateFormat&) const = default;

 private:
  QString format(const QString& pattern, const LocalDateTime& dateTime) const;
  QString formatSkeleton(const QString& skeleton, const LocalDateTime& dateTime) const;
  QString clean(const QString& text) const;
  AppNumberFormat numbers() const { return AppNumberFormat(localeTag_, numberingSystem_); }

  std::string localeTag_;
  bool use24HourFormat_;
  NumberingSystem numberingSystem_;
};

// A fixed pattern for the masked fields of the date-time picker: always the same plain ASCII
// text, whatever the user's language and digits, so that it fits the field's mask.
class InputDateFormat {
 public:
  // "hh:mm a": 13:05 is "01:05 PM".
  static const InputDateFormat& timeInput();
  // "dd/MM/yyyy": 7 January 2025 is "07/01/2025".
  static const InputDateFormat& numericDateInput();

  const QString& pattern() const { return pattern_; }
  QString format(const LocalDateTime& dateTime) const;
  // The fields read from a complete field text; nothing when it does not match the pattern.
  std::optional<LocalDateTime> parse(const QString& text) const;

 private:
  explicit InputDateFormat(QString pattern) : pattern_(std::move(pattern)) {}
  QString pattern_;
};

}  // namespace meridale
