/*
 * Turns what is typed into the picker's fields into dates and times, and back into text.
 * InputMask::apply filters typing against a mask, and a check calls a field complete only when
 * apply gives the text back unchanged at full length. withDateField and withTimeField run that
 * check first, so their reads at fixed positions stay in range, then replace only their own parts
 * in a copy of the selected value.
 */
#include "card/picker_input.h"

#include <chrono>

#include <date/date.h>

namespace meridale {

namespace {

// The time mask uses 1 to 4, a and b as slots, so its digits are not literals; its other marks are
// written as they stand.
bool isLiteral(InputMask::Kind kind, QChar m) {
  if (kind == InputMask::Kind::date) return m != u'0';
  return !(m == u'1' || m == u'2' || m == u'3' || m == u'4' || m == u'a' || m == u'b');
}

// Needs count decimal digits starting at from; the callers pass text the mask has accepted.
int digitsAt(const QString& text, int from, int count) {
  int value = 0;
  for (int i = from; i < from + count; ++i) value = value * 10 + text[i].digitValue();
  return value;
}

}  // namespace

const InputMask& InputMask::date() {
  static const InputMask mask(Kind::date, QStringLiteral("00/00/0000"));
  return mask;
}

const InputMask& InputMask::time() {
  static const InputMask mask(Kind::time, QStringLiteral("12:34 ab"));
  return mask;
}

bool InputMask::accepts(int position, QChar c) const {
  if (position < 0 || position >= length()) return false;
  const QChar m = mask_[position];
  if (kind_ == Kind::date) return m == u'0' && c >= u'0' && c <= u'9';
  switch (m.unicode()) {
    case u'1':
      return c == u'0' || c == u'1';
    // The hour's second digit is free, so 13 to 19 pass the mask and checkTimeField refuses them.
    case u'2':
    case u'4':
      return c >= u'0' && c <= u'9';
    case u'3':
      return c >= u'0' && c <= u'5';
    case u'a':
      return c == u'a' || c == u'A' || c == u'p' || c == u'P';
    case u'b':
      return c == u'm' || c == u'M';
    default:
      return false;
  }
}

QString InputMask::apply(const QString& text, int* cursor) const {
  QString out;
  const int wantedCursor = cursor ? *cursor : -1;
  int newCursor = wantedCursor <= 0 ? 0 : -1;
  qsizetype j = 0;
  // Each pass writes a literal or consumes a character, so the loop ends. A literal waits for a
  // following character: "07" stays "07".
  while (j < text.size() && out.size() < mask_.size()) {
    const int p = static_cast<int>(out.size());
    const QChar m = mask_[p];
    const QChar c = text[j];
    if (isLiteral(kind_, m)) {
      out += m;
      if (c == m) ++j;
    } else {
      if (accepts(p, c)) out += kind_ == Kind::time ? c.toUpper() : c;
      ++j;
    }
    // Taken once, when the characters before the cursor are consumed: 3 in "091" becomes 4 in
    // "09:1".
    if (newCursor < 0 && j == wantedCursor) newCursor = static_cast<int>(out.size());
  }
  if (cursor) *cursor = newCursor < 0 ? static_cast<int>(out.size()) : newCursor;
  return out;
}

FieldCheck checkDateField(const QString& text) {
  return InputMask::date().apply(text) == text && text.size() == InputMask::date().length()
             ? FieldCheck::valid
             : FieldCheck::incomplete;
}

FieldCheck checkTimeField(const QString& text) {
  if (InputMask::time().apply(text) != text || text.size() != InputMask::time().length()) {
    return FieldCheck::incomplete;
  }
  return digitsAt(text, 0, 2) > 12 ? FieldCheck::refused : FieldCheck::valid;
}

std::optional<LocalDateTime> withDateField(const LocalDateTime& selected, const QString& text) {
  if (checkDateField(text) != FieldCheck::valid) return std::nullopt;
  const int day = digitsAt(text, 0, 2);
  const int month = digitsAt(text, 3, 2);
  const int year = digitsAt(text, 6, 4);
  // Lenient: month 13 is next January, day 0 the last of the month before.
  const int months = year * 12 + (month - 1);
  // Rounds down below zero, where plain division rounds towards it: month 00 of year 0000 is -1
  // months, so December of year -1.
  const int y = months >= 0 ? months / 12 : -((11 - months) / 12);
  const unsigned m = static_cast<unsigned>(months - y * 12 + 1);
  const date::sys_days first = date::year_month_day{date::year{y}, date::month{m}, date::day{1}};
  // Surplus days carry over: 31/02/2025 is 1 February plus 30 days, 3 March.
  const date::year_month_day ymd{first + date::days{day - 1}};
  LocalDateTime result = selected;
  result.year = static_cast<int>(ymd.year());
  result.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  result.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  return result;
}

std::optional<LocalDateTime> withTimeField(const LocalDateTime& selected, const QString& text) {
  if (checkTimeField(text) != FieldCheck::valid) return std::nullopt;
  // 12 becomes 0 before PM adds its half day, so 12:30 AM is 0:30 and 12:30 PM stays 12:30.
  const int hour = digitsAt(text, 0, 2) % 12;
  const bool pm = text[6] == u'P';
  LocalDateTime result = selected;
  result.hour = hour + (pm ? 12 : 0);
  result.minute = digitsAt(text, 3, 2);
  return result;
}

QString dateFieldText(const LocalDateTime& d) {
  return QStringLiteral("%1/%2/%3")
      .arg(d.day, 2, 10, QChar(u'0'))
      .arg(d.month, 2, 10, QChar(u'0'))
      .arg(d.year, 4, 10, QChar(u'0'));
}

QString timeFieldText(const LocalDateTime& d) {
  const int hour12 = d.hour % 12 == 0 ? 12 : d.hour % 12;
  return QStringLiteral("%1:%2 %3")
      .arg(hour12, 2, 10, QChar(u'0'))
      .arg(d.minute, 2, 10, QChar(u'0'))
      .arg(d.hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

}  // namespace meridale
