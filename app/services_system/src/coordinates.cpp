/*
 * Pulls coordinates out of free text. A broad pattern finds runs of digits and marks; each run is
 * read either as degrees, minutes and seconds or as a plain decimal, and runs that cannot be read
 * are skipped. Hemisphere letters then set the signs of the first two values. Fewer than two
 * readable numbers give an empty result.
 */
#include "services_system/coordinates.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <optional>

namespace meridale {
namespace {

// Marks that separate digit groups; the second set leaves out the space.
#define MERIDALE_MARKS_B ".\\x{00B0}\\x{2218}\\x{2032}'\\x{2033}\""
// The pattern lets through more than numbers, for example a lone minus sign; parseMatch turns
// those away.
const QRegularExpression& numberPattern() {
  static const QRegularExpression pattern(
      QStringLiteral("([-0-9]+[" MERIDALE_MARKS_B " ]*[0-9]*[" MERIDALE_MARKS_B
                     " ]*[0-9]*[" MERIDALE_MARKS_B "]*[0-9]*[" MERIDALE_MARKS_B "]*[0-9]*)"));
  return pattern;
}
#undef MERIDALE_MARKS_B

constexpr char16_t kDegree = u'\u00B0';
constexpr char16_t kRing = u'\u2218';
constexpr char16_t kPrime = u'\u2032';
constexpr char16_t kDoublePrime = u'\u2033';

bool isDegreeMark(QChar c) {
  return c == kDegree || c == kRing;
}
bool isMinuteMark(QChar c) {
  return c == kPrime || c == u'\'';
}
bool isSecondMark(QChar c) {
  return c == kDoublePrime || c == u'"';
}
bool isAngleMark(QChar c) {
  return isDegreeMark(c) || isMinuteMark(c) || isSecondMark(c);
}

std::optional<double> parseDecimal(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Degrees with optional minutes and seconds. A group without a mark takes the unit after the
// previous one; units come in order, minutes and seconds below 60.
std::optional<double> parseAngle(QString text) {
  // Two single quotes can stand for the seconds mark. They are joined first, because otherwise the
  // second quote would start a group without digits and the whole angle would fail.
  text.replace(QStringLiteral("''"), QString(QChar(kDoublePrime)));
  double parts[3] = {0, 0, 0};
  int nextUnit = 0;
  bool negative = false;
  qsizetype i = 0;
  // The sign is taken off here and applied to the finished sum, so minutes and seconds move the
  // value away from zero: -10°30' gives -10.5, and -0°30' still gives -0.5.
  if (text.startsWith(u'-')) {
    negative = true;
    i = 1;
  }
  while (i < text.size()) {
    qsizetype end = i;
    while (end < text.size() && (text[end].isDigit() || text[end] == u'.')) ++end;
    if (end == i) return std::nullopt;
    const auto value = parseDecimal(text.mid(i, end - i));
    if (!value) return std::nullopt;
    int unit = nextUnit;
    if (end < text.size()) {
      const QChar mark = text[end];
      if (isDegreeMark(mark)) {
        unit = 0;
      } else if (isMinuteMark(mark)) {
        unit = 1;
      } else if (isSecondMark(mark)) {
        unit = 2;
      } else {
        return std::nullopt;
      }
      ++end;
    }
    // Turns away a unit that repeats or goes back, and a fourth group. In 30'10° the minutes set
    // nextUnit to 2, so the degrees that follow fail.
    if (unit < nextUnit || unit > 2) return std::nullopt;
    if (unit > 0 && *value >= 60) return std::nullopt;
    parts[unit] = *value;
    nextUnit = unit + 1;
    i = end;
  }
  if (nextUnit == 0) return std::nullopt;
  // 10°30'36″ gives 10 + 0.5 + 0.01 = 10.51.
  const double degrees = parts[0] + parts[1] / 60 + parts[2] / 3600;
  return negative ? -degrees : degrees;
}

std::optional<double> parseMatch(QString text) {
  // The pattern lets spaces stand between the groups of one number, while both ways of reading it
  // below expect none.
  text.remove(u' ');
  for (const QChar c : text) {
    if (isAngleMark(c)) return parseAngle(text);
  }
  // Plain groups: the first one is the whole part, the rest the fraction.
  const QStringList pieces = text.split(u'.');
  QString number = pieces.front();
  // 12.345.678 becomes 12.345678.
  if (pieces.size() > 1) number += u'.' + pieces.mid(1).join(QString());
  return parseDecimal(number);
}

// Looks at the start of each word in lower case, so S and South both count for s, but a letter
// inside a word does not. The letter must be passed in lower case.
bool anyWordStartsWith(const QString& text, QChar letter) {
  const QStringList words = text.trimmed().toLower().split(u' ');
  for (const QString& word : words) {
    if (word.startsWith(letter)) return true;
  }
  return false;
}

}  // namespace

std::vector<double> extractCoordinates(const QString& text) {
  std::vector<double> numbers;
  qsizetype firstEnd = -1;
  qsizetype lastStart = -1;
  qsizetype lastEnd = -1;
  auto matches = numberPattern().globalMatch(text);
  while (matches.hasNext()) {
    const auto match = matches.next();
    const auto value = parseMatch(match.captured(1));
    if (!value) continue;
    numbers.push_back(*value);
    // firstEnd is set once, while lastStart and lastEnd move on with each readable number.
    // Afterwards they enclose the text between the first and last number, where s is looked for,
    // and mark where the text searched for w begins.
    if (firstEnd < 0) firstEnd = match.capturedEnd(1);
    lastStart = match.capturedStart(1);
    lastEnd = match.capturedEnd(1);
  }
  if (numbers.size() < 2) return {};

  // A hemisphere letter makes its value negative whatever sign was typed.
  if (anyWordStartsWith(text.mid(firstEnd, lastStart - firstEnd), u's')) {
    numbers.front() = -std::abs(numbers.front());
  }
  if (anyWordStartsWith(text.mid(lastEnd), u'w')) {
    // With three or more numbers, the one next to the letter is no longer numbers[1], so the whole
    // result is dropped.
    if (numbers.size() > 2) return {};
    numbers[1] = -std::abs(numbers[1]);
  }
  return numbers;
}

}  // namespace meridale
