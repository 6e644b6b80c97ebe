#pragma once

#include <optional>

#include <QString>

#include <core/time/local_date_time.h>

namespace meridale {

// A field mask: each mask character with a class is an input position accepting one character
// of that class; every other one is a literal the mask writes itself. Input past the mask is
// dropped.
class InputMask {
 public:
  enum class Kind { date, time };

  // "00/00/0000": digits.
  static const InputMask& date();
  // "12:34 ab": the hour's first digit 0 or 1, the minute's first 0 to 5, then a, A, p or P
  // and m or M; letters come out in upper case.
  static const InputMask& time();
  static const InputMask& of(Kind kind) { return kind == Kind::date ? date() : time(); }

  const QString& mask() const { return mask_; }
  int length() const { return static_cast<int>(mask_.size()); }
  bool accepts(int position, QChar c) const;

  // `text` as the mask lets it stand: refused characters dropped, literals put in where input
  // goes past them, cut at the mask's end. `cursor`, when given, moves with the text before it.
  QString apply(const QString& text, int* cursor = nullptr) const;

 private:
  InputMask(Kind kind, QString mask) : kind_(kind), mask_(std::move(mask)) {}
  Kind kind_;
  QString mask_;
};

enum class FieldCheck { incomplete, valid, refused };

// A complete date always reads: days and months out of range roll over (31/02/2025 is 3 March).
FieldCheck checkDateField(const QString& text);
// A complete time reads unless its hour is above 12: with a day period, 13 to 19 mean nothing.
// 00 is taken as 12 ("00:30 AM" is half past midnight).
FieldCheck checkTimeField(const QString& text);

// `selected` with the day, month and year of a complete date field.
std::optional<LocalDateTime> withDateField(const LocalDateTime& selected, const QString& text);
// `selected` with the hour and minute of a complete time field ("hh:mm a").
std::optional<LocalDateTime> withTimeField(const LocalDateTime& selected, const QString& text);

// The fields' texts of a date-time: "07/03/2025" and "09:15 AM".
QString dateFieldText(const LocalDateTime& dateTime);
QString timeFieldText(const LocalDateTime& dateTime);

}  // namespace meridale
