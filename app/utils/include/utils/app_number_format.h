#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <QObject>
#include <QString>

#include "l10n/app_locale.h"
#include "utils/numbering_system.h"

namespace meridale {

class Box;

// Numbers as the user reads them: the locale's patterns with Latin digits, then the ASCII digits
// (and for Arabic scripts the separators and percent sign) mapped to the user's numbering system.
// An immutable value; building one costs nothing.
class AppNumberFormat {
 public:
  static constexpr const char* kUseNativeDigitsKey = "use_native_digits";
  static constexpr const char* kShowZeroForNoDiffKey = "show_zero_for_no_diff";

  AppNumberFormat(std::string localeTag, NumberingSystem numberingSystem);

  // The locale of the nearest localisation scope above `context`; asking where none is installed
  // is a programming error and throws std::logic_error.
  // `settings` is the box "settings", or nullptr while it is not open (native digits on).
  static AppNumberFormat of(const QObject* context, const Box* settings);
  static AppNumberFormat forLocale(const AppLocale& locale, const Box* settings);
  // For code outside the view tree: the stored language preference, resolved. Cached until the
  // stored preference or the native-digits flag changes.
  static std::shared_ptr<const AppNumberFormat> detached(const Box& settings);
  // Whether the language has digits of its own, whatever the user chose.
  static bool hasNativeDigitsFor(const AppLocale& locale);

  // "en-US", "zh-Hant", ...
  const std::string& localeTag() const { return localeTag_; }
  NumberingSystem numberingSystem() const { return numberingSystem_; }

  // ASCII digits of any text mapped to the numbering system.
  QString digits(const QString& text) const;
  // The locale's grouped decimal form.
  QString integer(std::int64_t value) const;
  // 0.25 is "25%" in the locale's percent pattern.
  QString percent(double fraction) const;
  QString percentOfHundred(std::int64_t percentValue) const;
  // Absolute value, at least two digits: -7 gives "07".
  QString paddedInteger(std::int64_t value) const;
  // Signed hours and minutes: "+5:30", "-0:30", "+0:00".
  QString durationClock(std::chrono::microseconds duration) const;

  bool operator==(const AppNumberFormat&) const = default;

 private:
  QString localizeNumber(const QString& text) const;

  std::string localeTag_;
  NumberingSystem numberingSystem_;
};

// The language tag ICU accepts for `locale`: "en-US", "zh-Hant".
std::string languageTag(const AppLocale& locale);

// The text of a time difference between two places: `durationClock` on the detached format, or
// for no difference "0:00" or the catalogue's text, as the user chose.
QString formatDurationDifference(std::chrono::microseconds duration, const Box& settings);

}  // namespace meridale
